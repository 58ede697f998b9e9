// Answers and event payloads are checked against their schema once, here at the bridge, so the
// code above can trust their shape.
import type { z } from "zod";
import { invoke, listen, type EventHandler, type Unlisten } from "@/lib/bridge/bridge";
import { quickCheck } from "./quickCheck";

/** The calls the checked helpers go through: the page's bridge, or a stand-in in tests. */
export interface BridgeCalls {
  invoke<T = unknown>(cmd: string, args: Record<string, unknown>): Promise<T>;
  listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<Unlisten>;
}

const pageBridge: BridgeCalls = { invoke, listen };

/** "statusText: Expected string, received number; headers.x: ..." */
export function describeIssues(error: z.ZodError): string {
  return error.issues.map((issue) => (issue.path.length > 0 ? `${issue.path.join(".")}: ${issue.message}` : issue.message)).join("; ");
}

/** Calls `cmd`; rejects with "Unexpected answer to <cmd>: ..." when the answer does not fit. */
export async function invokeChecked<S extends z.ZodTypeAny>(
  cmd: string,
  args: Record<string, unknown>,
  schema: S,
  via: Pick<BridgeCalls, "invoke"> = pageBridge,
): Promise<z.infer<S>> {
  const answer = await via.invoke<unknown>(cmd, args);
  const checked = schema.safeParse(answer);
  if (!checked.success) throw `Unexpected answer to ${cmd}: ${describeIssues(checked.error)}`;
  return checked.data;
}

/**
 * Listens for `event`; a payload that does not fit is reported on the developer console and
 * dropped, the listener goes on. Payloads go through the schema's quick check where it has one
 * (events may come by the thousand a second); a payload that passes it is handed on as it came.
 */
export function listenChecked<S extends z.ZodTypeAny>(
  event: string,
  schema: S,
  handler: EventHandler<z.infer<S>>,
  via: Pick<BridgeCalls, "listen"> = pageBridge,
): Promise<Unlisten> {
  const quick = quickCheck(schema);
  return via.listen<unknown>(event, (message) => {
    if (quick?.(message.payload)) {
      handler(message as Parameters<typeof handler>[0]);
      return;
    }
    const checked = schema.safeParse(message.payload);
    if (!checked.success) {
      console.error(`Unexpected payload of ${event}: ${describeIssues(checked.error)}`);
      return;
    }
    handler({ ...message, payload: checked.data });
  });
}
