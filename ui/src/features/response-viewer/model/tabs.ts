// Which response tab is shown, across new responses and request tabs.

export type ResponseTab = "body" | "headers" | "cookies" | "tests" | "events";
export type BodyMode = "pretty" | "raw" | "preview";

/** A newly shown response opens on Events when it has events, and leaves Events when it has none. */
export function tabForNewResponse(current: ResponseTab, hasEvents: boolean): ResponseTab {
  if (hasEvents) return "events";
  return current === "events" ? "body" : current;
}

/** A tab's count shows only above zero. */
export function tabCount(count: number): string | null {
  return count > 0 ? String(count) : null;
}
