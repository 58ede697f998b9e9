// User scripts: the sandboxed runners, their protocol and the pm completions.
export { runPreRequestScript, runPostResponseScript, runInSandbox, SCRIPT_TIME_LIMIT_MS, SANDBOX_UNAVAILABLE, type SandboxOptions, type SandboxWorker } from "./worker/sandbox";
export { errorText, type ScriptLogEntry, type TestResult, type PostScriptResult, type PreScriptResult, type LogLevel } from "./model/protocol";
export { runJob } from "./model/runScript";
export { completeScript, PM_CATALOGUE, EXPECT_CHAIN_ENTRIES, type CompletionEntry, type CompletionAnswer, type ScriptKind } from "./model/completions";
