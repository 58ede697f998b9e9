// Reading the read-only code view in Chromium: what it draws (only the part in sight), scrolling
// it to its end, and whether its text shows at all on the screen.
import type { Locator } from "playwright-core";

/** One line of numbered pieces ending in `end`, so any stretch of it tells where it lies. */
export function numberedLine(length: number, end: string): string {
  const pieces: string[] = [];
  for (let n = 0, total = 0; total < length; n++, total += 8) pieces.push(`${String(n).padStart(7, "0")} `);
  return pieces.join("").slice(0, length - end.length) + end;
}

/** The text the first code view within draws, its lines joined by line feeds: only what is in sight and near it. */
export const drawnText = (within: Locator) =>
  within.locator("[data-code-block]").first().evaluate((code) => Array.from(code.querySelectorAll(".cm-line"), (line) => line.textContent).join("\n"));

/** Scrolls the code view to its last line's end (again, as it draws more) and gives what it draws. */
export async function scrolledToEnd(within: Locator): Promise<string> {
  await within.locator("[data-code-block]").first().evaluate((code) => {
    const scroller = code.closest(".cm-scroller")!;
    scroller.scrollTop = scroller.scrollHeight;
    scroller.scrollLeft = scroller.scrollWidth;
  });
  await within.page().evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  return drawnText(within);
}

/** Pixels in a picture of the area that are as bright as code text: drawn text shows, a blank pane has none. */
export async function textPixels(area: Locator): Promise<number> {
  const picture = (await area.screenshot()).toString("base64");
  return area.page().evaluate(async (png) => {
    const image = new Image();
    image.src = `data:image/png;base64,${png}`;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext("2d")!;
    context.drawImage(image, 0, 0);
    const { data } = context.getImageData(0, 0, image.width, image.height);
    let bright = 0;
    for (let at = 0; at < data.length; at += 4) if (data[at] + data[at + 1] + data[at + 2] > 450) bright++;
    return bright;
  }, picture);
}
