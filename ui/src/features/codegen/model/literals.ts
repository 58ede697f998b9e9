// String literals for each target language, so any value (quotes, backslashes, `$( )`, backticks,
// newlines, non-ASCII text) reaches the server as typed and nothing in it runs.

/** One POSIX shell word: single quotes, each inner quote written as '\''. */
export function shellQuote(text: string): string {
  return `'${text.replace(/'/g, "'\\''")}'`;
}

/** A double-quoted literal valid in JavaScript and Python alike (JSON's escapes are a subset of both). */
export function doubleQuoted(text: string): string {
  return JSON.stringify(text);
}

/** A JavaScript single-quoted literal. */
export function jsSingleQuoted(text: string): string {
  const escaped = JSON.stringify(text)
    .slice(1, -1)
    .replace(/\\"/g, '"')
    .replace(/'/g, "\\'");
  return `'${escaped}'`;
}

/** A C# regular string literal; C# also ends a line at U+0085, U+2028 and U+2029, so those are escaped. */
export function csharpString(text: string): string {
  return doubleQuoted(text).replace(/[\u0085\u2028\u2029]/g, (ch) => `\\u${ch.charCodeAt(0).toString(16).padStart(4, "0")}`);
}

/** A JSON object literal of the entries, two-space indent; JavaScript and Python read it as written. */
export function objectLiteral(entries: readonly (readonly [string, string])[]): string {
  return JSON.stringify(Object.fromEntries(entries), null, 2);
}
