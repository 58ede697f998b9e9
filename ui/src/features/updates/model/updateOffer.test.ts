import { describe, expect, it } from "vitest";
import type { DownloadEvent } from "@/lib/bridge/shell";
import { installErrorText, isMandatory, progressAfter, releaseDateText } from "./updateOffer";

describe("update offers", () => {
  it.each([
    [{ mandatory: true }, true],
    [{ mandatory: "true" }, false],
    [{ mandatory: 1 }, false],
    [{}, false],
    [null, false],
    [{ platforms: { mandatory: true } }, false],
  ])("rawJson %j is mandatory: %s", (raw, mandatory) => {
    expect(isMandatory(raw)).toBe(mandatory);
  });

  it.each([
    ["2026-03-05 12:00:00.0 +00:00:00", "5 de março de 2026"],
    ["2026-03-05T23:59:59-03:00", "5 de março de 2026"],
    ["2026-12-31", "31 de dezembro de 2026"],
    ["not a date", "not a date"],
  ])("the release date %s reads %s", (date, text) => {
    expect(releaseDateText(date)).toBe(text);
  });

  it("counts chunks, holds at 99 until the download finished, then 100", () => {
    const events: DownloadEvent[] = [
      { event: "Started", data: { contentLength: 1000 } },
      ...Array.from({ length: 150 }, (): DownloadEvent => ({ event: "Progress", data: { chunkLength: 4096 } })),
    ];
    const progress = events.reduce(progressAfter, 37);
    expect(progress).toBe(99);
    expect(progressAfter(progress, { event: "Finished" })).toBe(100);
  });

  it.each([
    ["a text", "signature mismatch", "signature mismatch"],
    ["an error", new Error("disk full"), "disk full"],
    ["an error without message", new Error(""), "Falha ao instalar atualização"],
    ["nothing", undefined, "Falha ao instalar atualização"],
  ])("a failure given as %s shows %j", (_, error, text) => {
    expect(installErrorText(error)).toBe(text);
  });
});
