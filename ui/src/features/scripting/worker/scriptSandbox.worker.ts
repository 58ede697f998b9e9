// The script worker: locks its own scope down, then runs exactly one job and replies once.
import { lockDown } from "../model/lockdown";
import { errorText, type SandboxJob, type SandboxReply } from "../model/protocol";
import { runJob } from "../model/runScript";

const scope = self as unknown as Record<string, unknown> & { postMessage(message: unknown): void };
// Bound before the lock-down removes postMessage from the scope.
const reply: (message: SandboxReply) => void = scope.postMessage.bind(scope);
const lockdownFailure = lockDown(scope);

let answered = false;
self.onmessage = (event: MessageEvent<SandboxJob>) => {
  if (answered) return;
  answered = true;
  if (lockdownFailure !== null) {
    reply({ ok: false, error: lockdownFailure });
    return;
  }
  try {
    reply({ ok: true, result: runJob(event.data) });
  } catch (error) {
    reply({ ok: false, error: errorText(error) });
  }
};
