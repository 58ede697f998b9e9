// A page that offers the request road's modules to the browser tests, built by Vite exactly as the
// application builds them (the script worker as its own asset).
import { runPostResponseScript, runPreRequestScript } from "../../src/features/scripting/worker/sandbox";
import type { RequestBridge } from "../../src/features/sending/api/bridgeCalls";
import { runRequest } from "../../src/features/sending/model/pipeline";
import type { HttpResponse } from "../../src/features/sending/model/records";
import { newRequestTemplate } from "../../src/features/workspace/model/defaults";

/** Answers every send with 200 and keeps what was sent, for tests that need no back end. */
function recordingBridge(): RequestBridge & { sent: unknown[] } {
  const sent: unknown[] = [];
  return {
    sent,
    async invoke<T>(cmd: string, args: Record<string, unknown>) {
      if (cmd === "execute_http_request") sent.push(args.request);
      const response: HttpResponse = { status: 200, statusText: "OK", time: 1, size: 0, headers: {}, body: "", isJson: false };
      return response as T;
    },
    async listen() {
      return async () => {};
    },
  };
}

Object.assign(window, {
  harness: { runPreRequestScript, runPostResponseScript, runRequest, newRequestTemplate, recordingBridge },
});
document.title = "harness ready";
