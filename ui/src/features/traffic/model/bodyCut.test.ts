import { describe, expect, it } from "vitest";
import { bodyCutNotice, requestCutReason, shownBodyBytes } from "./bodyCut";
import type { SessionDetail } from "./records";
import { detail } from "./testSessions";

const MiB = 1024 * 1024;

describe("the detail record's cut flags", () => {
  it("reads a record with both flags as sent, and one without them as whole", () => {
    const cut: SessionDetail = JSON.parse(
      JSON.stringify({ ...detail({ requestBody: "abc", requestSize: 10, responseSize: 40 }), requestBodyCut: true, responseBodyCut: true }),
    );
    expect(requestCutReason(cut)).toBe("Only the first part of the request body was kept");
    expect(bodyCutNotice(cut.requestBodyCut, cut.requestBody, cut.requestSize)).toBe("Only the first 3 B of 10 B were kept");
    expect(bodyCutNotice(cut.responseBodyCut, cut.responseBody, cut.responseSize)).toBe("Only the first 11 B of 40 B were kept");

    const whole: SessionDetail = JSON.parse(JSON.stringify(detail({ requestBody: "abc", requestSize: 10 })));
    expect(Object.keys(whole)).not.toContain("requestBodyCut");
    expect(requestCutReason(whole)).toBeNull();
    expect(bodyCutNotice(whole.requestBodyCut, whole.requestBody, whole.requestSize)).toBeNull();
    expect(bodyCutNotice(whole.responseBodyCut, whole.responseBody, whole.responseSize)).toBeNull();
  });
});

describe("the notice over a cut body", () => {
  it.each<[string, string | null, number, string]>([
    ["text, its first part kept", "a".repeat(16 * MiB), 40 * MiB, "Only the first 16.0 MB of 40.0 MB were kept"],
    ["text counted in UTF-8 bytes", "é".repeat(600), 4096, "Only the first 1.2 KB of 4.0 KB were kept"],
    ["an image counted in decoded bytes", "data:image/png;base64,iVBORw==", 3000, "Only the first 4 B of 2.9 KB were kept"],
    ["sizes that round alike, in bytes", "a".repeat(16 * MiB), 16 * MiB + 1, `Only the first ${16 * MiB} B of ${16 * MiB + 1} B were kept`],
    ["a body the store dropped", null, 40 * MiB, "This body of 40.0 MB was not kept whole"],
    ["mended text longer than the whole", "\uFFFD".repeat(100), 120, "This body of 120 B was not kept whole"],
  ])("for %s", (_, body, size, text) => {
    expect(bodyCutNotice(true, body, size)).toBe(text);
  });

  it.each([
    ["data:image/png;base64,", 0],
    ["data:image/png;base64,QQ==", 1],
    ["data:image/png;base64,QUI=", 2],
    ["data:image/png;base64,QUJD", 3],
    ["€", 3],
  ])("counts %s as %i bytes", (body, bytes) => {
    expect(shownBodyBytes(body)).toBe(bytes);
  });
});
