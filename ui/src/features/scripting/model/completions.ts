// What the script editor offers after "pm." and after a `pm.expect(...)` chain, as plain data.

export interface CompletionEntry {
  label: string;
  kind: "property" | "function";
  detail: string;
  info: string;
  /** Text inserted on choosing; a snippet with ${field} markers where `snippet` is set. */
  apply: string;
  snippet?: boolean;
  children?: CompletionEntry[];
}

export type ScriptKind = "pre" | "post";

const property = (label: string, detail: string, info: string, children?: CompletionEntry[]): CompletionEntry => ({
  label,
  kind: "property",
  detail,
  info,
  apply: label,
  ...(children ? { children } : {}),
});
const fn = (label: string, detail: string, info: string): CompletionEntry => ({ label, kind: "function", detail, info, apply: `${label}(` });

function scope(label: string, info: string, word: string): CompletionEntry {
  return property(label, "scope", info, [
    fn("get", "(key)", `Reads a ${word} variable`),
    fn("set", "(key, value)", `Sets a ${word} variable`),
    fn("has", "(key)", `Whether a ${word} variable exists`),
    fn("unset", "(key)", `Removes a ${word} variable`),
  ]);
}

const SHARED: CompletionEntry[] = [
  scope("variables", "Request variables", ""),
  scope("environment", "Environment variables", "environment"),
  scope("collectionVariables", "Collection variables (same scope as pm.variables here)", "collection"),
  scope("globals", "Global variables (same scope as pm.variables here)", "global"),
  { label: "expect", kind: "function", detail: "(value)", info: "Starts an assertion: pm.expect(x).to.equal(y)", apply: "expect(${value})", snippet: true },
];

const PRE_REQUEST: CompletionEntry[] = [
  ...SHARED,
  property("request", "object", "The request about to be sent", [
    property("url", "string", "Request URL — assignable"),
    property("method", "string", "HTTP method"),
    property("headers", "object", "Request headers", [
      fn("get", "(name)", "Reads a header"),
      fn("add", "({ key, value })", "Adds a header"),
      fn("upsert", "({ key, value })", "Adds or replaces a header"),
      fn("remove", "(name)", "Removes a header"),
    ]),
    property("body", "object", "Request body", [property("raw", "string", "Raw body — assignable")]),
  ]),
];

const POST_RESPONSE: CompletionEntry[] = [
  ...SHARED,
  property("request", "object", "The request as it was sent", [
    property("url", "string", "Resolved request URL"),
    property("method", "string", "HTTP method"),
    property("headers", "object", "Request headers", [fn("get", "(name)", "Reads a header")]),
  ]),
  property("response", "object", "The response received", [
    property("status", "number", "HTTP status code"),
    property("code", "number", "Alias of status"),
    property("statusText", "string", "HTTP status text"),
    property("responseTime", "number", "Time taken, in ms"),
    fn("json", "()", "Body parsed as JSON, or null"),
    fn("text", "()", "Body as text"),
    property("headers", "object", "Response headers", [fn("get", "(name)", "Reads a header (case-insensitive)")]),
    property("to", "chain", "Assertion chain", [
      property("have", "chain", "Assertion chain", [fn("status", "(code)", "Fails unless the status matches")]),
    ]),
  ]),
  {
    label: "test",
    kind: "function",
    detail: "(name, fn)",
    info: "Declares a test; shown in the response Tests tab",
    apply: "test('${name}', () => {\n\t${}\n});",
    snippet: true,
  },
];

export const PM_CATALOGUE: Readonly<Record<ScriptKind, readonly CompletionEntry[]>> = { pre: PRE_REQUEST, post: POST_RESPONSE };

const chainWord = (label: string) => property(label, "chain", "");
export const EXPECT_CHAIN_ENTRIES: readonly CompletionEntry[] = [
  ...["to", "be", "have", "and", "not"].map(chainWord),
  fn("equal", "(value)", "Strict equality (===)"),
  fn("eql", "(value)", "Deep equality"),
  fn("include", "(value)", "String or array contains"),
  fn("a", "('string')", "typeof check"),
  fn("ok", "()", "Truthy"),
  fn("above", "(n)", "Greater than"),
  fn("below", "(n)", "Less than"),
  fn("status", "(code)", "Equals a status code"),
];

export interface CompletionAnswer {
  /** Offset in the text where the partial word starts. */
  from: number;
  options: CompletionEntry[];
}

const EXPECT_CHAIN = /pm\.expect\((?:[^()]|\([^()]*\))*\)(?:\.\w+)*\.(\w*)$/;
const PM_PATH = /(?<![\w.$])pm((?:\.\w+)*)\.(\w*)$/;

/** The completions for the text before the cursor, or null when none apply. */
export function completeScript(textBeforeCursor: string, kind: ScriptKind): CompletionAnswer | null {
  const chain = EXPECT_CHAIN.exec(textBeforeCursor);
  if (chain) {
    const partial = chain[1];
    return { from: textBeforeCursor.length - partial.length, options: EXPECT_CHAIN_ENTRIES.filter((e) => e.label.startsWith(partial)) };
  }
  const path = PM_PATH.exec(textBeforeCursor);
  if (!path) return null;
  let level: readonly CompletionEntry[] | undefined = PM_CATALOGUE[kind];
  for (const step of path[1].split(".").filter(Boolean)) {
    level = level?.find((entry) => entry.label === step)?.children;
    if (!level) return null;
  }
  const partial = path[2];
  return { from: textBeforeCursor.length - partial.length, options: level.filter((e) => e.label.startsWith(partial)) };
}
