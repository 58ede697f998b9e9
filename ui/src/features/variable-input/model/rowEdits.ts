// Edits of a key-value table: each gives a new list in which only the changed row is a new object.
import type { KeyValuePair } from "@/features/workspace";

/** A table row; a file row's picked file is held in memory only, its name stands in `value`. */
export interface KeyValueRow extends KeyValuePair {
  file?: File | null;
}

export type RowType = "text" | "file";

export const isFileRow = (row: KeyValueRow) => row.type === "file";

export function addRowLabel(title: string): string {
  return `Add new ${title.toLowerCase().includes("header") ? "header" : "parameter"}...`;
}

export function addRow(rows: readonly KeyValueRow[], makeId: () => string = () => crypto.randomUUID()): KeyValueRow[] {
  return [...rows, { id: makeId(), key: "", value: "", enabled: true, type: "text" }];
}

export function deleteRow(rows: readonly KeyValueRow[], id: string): KeyValueRow[] {
  return rows.filter((row) => row.id !== id);
}

export type RowChange = (row: KeyValueRow) => KeyValueRow;

export function changeRow(rows: readonly KeyValueRow[], id: string, change: RowChange): KeyValueRow[] {
  return rows.map((row) => (row.id === id ? change(row) : row));
}

export const toggleEnabled: RowChange = (row) => ({ ...row, enabled: !row.enabled });
export const toggleSecret: RowChange = (row) => ({ ...row, secret: !row.secret });
export const setKey = (key: string): RowChange => (row) => ({ ...row, key });
export const setValue = (value: string): RowChange => (row) => ({ ...row, value });
/** Switching between text and file starts the value afresh. */
export const setType = (type: RowType): RowChange => (row) => ({ ...row, type, value: "", file: null });
export const setFile = (file: File): RowChange => (row) => ({ ...row, file, value: file.name });
