// Test support: jsdom has no layout, and the editor measures text ranges after each update.
// Call once in a component test file that renders a CodeEditor.
export function stubLayoutForCodeMirror(): void {
  const empty = { length: 0, item: () => null, [Symbol.iterator]: [][Symbol.iterator] } as unknown as DOMRectList;
  Range.prototype.getClientRects ??= () => empty;
  Range.prototype.getBoundingClientRect ??= () => new DOMRect();
}
