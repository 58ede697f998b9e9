// When the session list counts as scrolled away from its newest rows.

/** More than 50 pixels between the list's bottom and the visible bottom. */
export function isScrolledAway(scrollTop: number, clientHeight: number, scrollHeight: number): boolean {
  return scrollHeight - (scrollTop + clientHeight) > 50;
}
