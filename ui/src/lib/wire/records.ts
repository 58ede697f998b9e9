// The records the back end sends across the bridge, as it writes them. Every key is present in
// its answers; values it has none for are null.
import { z } from "zod";

const count = z.number().int().nonnegative();

/** The answer to `execute_http_request`. */
export const httpResponseSchema = z.object({
  status: count.max(65535),
  statusText: z.string(),
  /** Milliseconds. */
  time: count,
  /** Bytes of the body as received. */
  size: count,
  headers: z.record(z.string()),
  body: z.string(),
  isJson: z.boolean(),
  // Always written (null on success); records the interface makes itself may leave both out.
  error: z.string().nullish(),
  setCookies: z.array(z.object({ url: z.string(), value: z.string() })).optional(),
});
export type WireHttpResponse = z.infer<typeof httpResponseSchema>;

/** The payload of an "http-stream-chunk" event: one piece of a streamed response body. */
export const streamChunkSchema = z.object({
  requestId: z.string(),
  chunk: z.string(),
});
export type WireStreamChunk = z.infer<typeof streamChunkSchema>;

/** The answer to `plugin:app|version`. */
export const appVersionSchema = z.string().min(1);
