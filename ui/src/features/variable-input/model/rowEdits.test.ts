import { describe, expect, it } from "vitest";
import { valuePreview } from "./valuePreview";
import {
  addRow, addRowLabel, changeRow, deleteRow, setFile, setKey, setType, setValue, toggleEnabled, toggleSecret,
  type KeyValueRow, type RowChange,
} from "./rowEdits";

const rows: KeyValueRow[] = [
  { id: "a", key: "Accept", value: "*/*", enabled: true, type: "text" },
  { id: "b", key: "upload", value: "photo.png", enabled: false, type: "file", file: new File(["x"], "photo.png") },
  { id: "c", key: "token", value: "s3cret", enabled: true, secret: true },
];

describe("row edits", () => {
  const file = new File(["data"], "report.pdf");
  it.each<[string, string, RowChange, Partial<KeyValueRow>]>([
    ["toggle off", "a", toggleEnabled, { enabled: false }],
    ["toggle on", "b", toggleEnabled, { enabled: true }],
    ["secret off", "c", toggleSecret, { secret: false }],
    ["secret on", "a", toggleSecret, { secret: true }],
    ["key", "a", setKey("Accept-Encoding"), { key: "Accept-Encoding" }],
    ["value", "c", setValue("{{x}}"), { value: "{{x}}" }],
    ["file to text empties value and file", "b", setType("text"), { type: "text", value: "", file: null }],
    ["text to file empties value", "a", setType("file"), { type: "file", value: "", file: null }],
    ["pick a file", "b", setFile(file), { file, value: "report.pdf" }],
  ])("%s replaces only that row, by id", (_, id, change, expected) => {
    const next = changeRow(rows, id, change);
    expect(next).not.toBe(rows);
    next.forEach((row, i) => {
      if (row.id === id) expect(row).toEqual({ ...rows[i], ...expected });
      else expect(row).toBe(rows[i]);
    });
    expect(rows[0]).toEqual({ id: "a", key: "Accept", value: "*/*", enabled: true, type: "text" });
  });

  it("adds an enabled empty text row with a fresh id", () => {
    const next = addRow(rows);
    expect(next.slice(0, 3)).toEqual(rows);
    expect(next[3]).toEqual({ id: expect.stringMatching(/^[0-9a-f-]{36}$/), key: "", value: "", enabled: true, type: "text" });
    expect(addRow(rows)[3].id).not.toBe(next[3].id);
  });

  it("deletes by id and leaves the others", () => {
    expect(deleteRow(rows, "b")).toEqual([rows[0], rows[2]]);
    expect(deleteRow(rows, "missing")).toEqual(rows);
  });
});

describe("addRowLabel", () => {
  it.each([
    ["HTTP Headers", "Add new header..."],
    ["Response headers", "Add new header..."],
    ["HEADERS", "Add new header..."],
    ["Query Parameters", "Add new parameter..."],
    ["Global Variables", "Add new parameter..."],
  ])("%s", (title, expected) => expect(addRowLabel(title)).toBe(expected));
});

describe("valuePreview", () => {
  it.each([
    ["secret", "hunter2", true, false, { kind: "masked" }],
    ["revealed secret", "hunter2", true, true, { kind: "text", text: "hunter2" }],
    ["empty", "", false, false, { kind: "empty" }],
    ["30 characters stay whole", "x".repeat(30), false, false, { kind: "text", text: "x".repeat(30) }],
    ["31 characters are cut", "y".repeat(31), false, false, { kind: "text", text: `${"y".repeat(30)}...` }],
  ])("%s", (_, value, secret, revealed, expected) => {
    expect(valuePreview(value, secret, revealed)).toEqual(expected);
  });
});
