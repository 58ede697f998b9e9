/** Where a key press moves the current row of a list of `count` rows; null for keys it ignores. */
export function nextActiveIndex(key: string, active: number, count: number, pageRows: number): number | null {
  if (count === 0) return null;
  const last = count - 1;
  const clamp = (index: number) => Math.min(last, Math.max(0, index));
  switch (key) {
    case "ArrowDown":
      return active < 0 ? 0 : clamp(active + 1);
    case "ArrowUp":
      return active < 0 ? last : clamp(active - 1);
    case "PageDown":
      return clamp(active + pageRows);
    case "PageUp":
      return clamp(active - pageRows);
    case "Home":
      return 0;
    case "End":
      return last;
    default:
      return null;
  }
}
