// The run state and log entries the back end sends, checked at the bridge.
import { z } from "zod";

export const mockServerStatusSchema = z.object({
  id: z.string(),
  running: z.boolean(),
  port: z.number(),
  url: z.string(),
  lanUrl: z.string().nullable().optional(),
});
export type MockServerStatus = z.infer<typeof mockServerStatusSchema>;

export const mockLogEntrySchema = z.object({
  id: z.string(),
  serverId: z.string(),
  timestamp: z.string(),
  method: z.string(),
  path: z.string(),
  query: z.string(),
  requestHeaders: z.record(z.string()),
  requestBody: z.string().nullable(),
  status: z.number(),
  responseHeaders: z.record(z.string()),
  responseBody: z.string().nullable(),
  durationMs: z.number(),
  routeId: z.string().nullable(),
  responseId: z.string().nullable(),
  outcome: z.string(),
  remoteAddr: z.string(),
});
export type MockLogEntry = z.infer<typeof mockLogEntrySchema>;
