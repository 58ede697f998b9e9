// The start of a value written as JSON with two-space indentation, and the whole text's length,
// without making the whole text: for a body of megabytes that text is several times the body's
// memory, and only its first few million characters are shown.
import type { PrettyHead } from "./offThread";

/** The same text as `JSON.stringify(value, null, 2)` cut to `upTo` characters, for a parsed JSON value. */
export function prettyHead(value: unknown, upTo: number): PrettyHead {
  if (upTo === Infinity) {
    const whole = JSON.stringify(value, null, 2);
    return { head: whole, length: whole.length };
  }
  const kept: string[] = [];
  let keptLength = 0;
  let length = 0;
  const put = (text: string) => {
    length += text.length;
    if (keptLength >= upTo) return;
    const piece = keptLength + text.length > upTo ? text.slice(0, upTo - keptLength) : text;
    kept.push(piece);
    keptLength += piece.length;
  };
  const indents = [""];
  const indent = (depth: number): string => (indents[depth] ??= indent(depth - 1) + "  ");
  const write = (item: unknown, depth: number): void => {
    if (item === null || typeof item !== "object") return put(JSON.stringify(item));
    const inner = `\n${indent(depth + 1)}`;
    if (Array.isArray(item)) {
      if (item.length === 0) return put("[]");
      item.forEach((element, index) => {
        put(index === 0 ? `[${inner}` : `,${inner}`);
        write(element, depth + 1);
      });
      return put(`\n${indent(depth)}]`);
    }
    const fields = item as Record<string, unknown>;
    const keys = Object.keys(fields);
    if (keys.length === 0) return put("{}");
    keys.forEach((key, index) => {
      put(`${index === 0 ? "{" : ","}${inner}${JSON.stringify(key)}: `);
      write(fields[key], depth + 1);
    });
    put(`\n${indent(depth)}}`);
  };
  write(value, 0);
  return { head: kept.join(""), length };
}
