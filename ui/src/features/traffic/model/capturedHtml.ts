// A captured page made ready for its sandboxed frame: relative addresses resolve against the
// session's URL through a base element.

const escapeAttribute = (text: string) => text.replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

const HEAD_START = /<head(?=[\s>/])[^>]*>/i;
const HTML_START = /<html(?=[\s>/])[^>]*>/i;

/** After the head's start tag, else in a new head after the html start tag, else at the very start. */
export function withBaseElement(html: string, baseUrl: string): string {
  const base = `<base href="${escapeAttribute(baseUrl)}">`;
  for (const [pattern, insert] of [
    [HEAD_START, base],
    [HTML_START, `<head>${base}</head>`],
  ] as const) {
    const match = pattern.exec(html);
    if (match) {
      const end = match.index + match[0].length;
      return html.slice(0, end) + insert + html.slice(end);
    }
  }
  return base + html;
}
