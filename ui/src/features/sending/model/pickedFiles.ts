// A picked file lives in the page only (a File in the row), so a form-data file row takes its
// bytes along to the back end: Base64 in `fileContent`, with the browser's type in
// `fileContentType`; `value` keeps the file's name. Both carriers send this same record.
import type { HttpRequest, KeyValuePair } from "@/features/workspace";

/** The most one picked file may hold; the back end holds the same bound. */
export const MAX_PICKED_FILE_BYTES = 64 * 1024 * 1024;

interface PickedRow extends KeyValuePair {
  file?: Blob | null;
  fileContent?: string;
  fileContentType?: string;
}

// Whole groups of three bytes per piece, so the pieces' Base64 texts join without padding inside.
const PIECE_BYTES = 3 * 8192;

export function bytesToBase64(bytes: Uint8Array): string {
  const pieces: string[] = [];
  for (let start = 0; start < bytes.length; start += PIECE_BYTES) {
    pieces.push(btoa(String.fromCharCode(...bytes.subarray(start, start + PIECE_BYTES))));
  }
  return pieces.join("");
}

async function withContent(row: PickedRow, sendsFiles: boolean): Promise<PickedRow> {
  const { file, ...rest } = row;
  if (!sendsFiles || !row.enabled || row.type !== "file" || !file) return rest;
  if (file.size > MAX_PICKED_FILE_BYTES) throw new Error(`File Error: ${row.value} is larger than 64 MiB`);
  const fileContent = bytesToBase64(new Uint8Array(await file.arrayBuffer()));
  return { ...rest, fileContent, fileContentType: file.type };
}

/** The record with each picked file's bytes in its row; rejects with the "File Error: ..." text. */
export async function withPickedFiles(request: HttpRequest): Promise<HttpRequest> {
  const sendsFiles = request.bodyType === "form-data";
  const bodyParams = await Promise.all((request.bodyParams as PickedRow[]).map((row) => withContent(row, sendsFiles)));
  return { ...request, bodyParams };
}
