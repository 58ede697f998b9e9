// What the event-stream list writes for its header and rows.

/** "1 evento", "2 eventos": the list's count in the product's Portuguese. */
export function eventCountLabel(count: number): string {
  return `${count} evento${count === 1 ? "" : "s"}`;
}

/** An expanded row shows JSON data re-indented, anything else unchanged. */
export function expandedData(data: string): string {
  try {
    return JSON.stringify(JSON.parse(data), null, 2);
  } catch {
    return data;
  }
}

/** Within this many pixels of the end, a live list keeps following new events. */
export const FOLLOW_SLACK_PX = 24;

export function isNearEnd(element: { scrollTop: number; scrollHeight: number; clientHeight: number }): boolean {
  return element.scrollHeight - element.scrollTop - element.clientHeight <= FOLLOW_SLACK_PX;
}
