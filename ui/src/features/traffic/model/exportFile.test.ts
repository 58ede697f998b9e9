// @vitest-environment jsdom
// (jsdom because the code generation feature's entry point loads the interface around it.)
import { describe, expect, it } from "vitest";
import { exportErrorText, exportFile } from "./exportFile";
import { detail } from "./testSessions";

const now = new Date("2024-05-01T09:30:00.000Z");

describe("export files", () => {
  it.each([
    ["har", "traffic-2024-05-01T09-30-00-000Z.har", "application/json"],
    ["json", "traffic-2024-05-01T09-30-00-000Z.json", "application/json"],
    ["curl", "traffic-2024-05-01T09-30-00-000Z.sh", "text/x-shellscript"],
  ] as const)("names a %s file %s", (format, name, type) => {
    expect(exportFile(format, [detail()], now)).toMatchObject({ name, type });
  });

  it("writes the JSON file as the details were received, indented by two spaces, CONNECT included", () => {
    const details = [detail({ sequence: 1 }), detail({ method: "CONNECT", url: "a.test:443", sequence: 2 })];
    const { text } = exportFile("json", details, now);
    expect(text).toBe(JSON.stringify(details, null, 2));
    expect(JSON.parse(text)).toEqual(details);
  });

  it("keeps CONNECT in the HAR file", () => {
    const har = JSON.parse(exportFile("har", [detail({ method: "CONNECT", url: "a.test:443" })], now).text);
    expect(har.log.entries).toHaveLength(1);
  });

  it.each([
    ["a text", "proxy stopped", "proxy stopped"],
    ["an error", new Error("No completed sessions to export"), "No completed sessions to export"],
    ["an error without a message", new Error(""), "Export failed"],
    ["anything else", 42, "Export failed"],
  ])("reports a failure with %s as %j", (_, error, text) => {
    expect(exportErrorText(error)).toBe(text);
  });
});
