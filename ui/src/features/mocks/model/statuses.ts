// Status codes offered by the response editor, and the tone a status is shown in.

export const STATUS_PRESETS: [number, string][] = [
  [200, "200 OK"], [201, "201 Created"], [202, "202 Accepted"], [204, "204 No Content"],
  [301, "301 Moved Permanently"], [302, "302 Found"], [304, "304 Not Modified"],
  [400, "400 Bad Request"], [401, "401 Unauthorized"], [403, "403 Forbidden"], [404, "404 Not Found"],
  [409, "409 Conflict"], [422, "422 Unprocessable Entity"], [429, "429 Too Many Requests"],
  [500, "500 Internal Server Error"], [502, "502 Bad Gateway"], [503, "503 Service Unavailable"], [504, "504 Gateway Timeout"],
];

export const presetLabel = (status: number) => STATUS_PRESETS.find(([code]) => code === status)?.[1];

export type StatusTone = "success" | "redirect" | "client" | "server" | "none";

export function statusTone(status: number): StatusTone {
  if (status === 0) return "none";
  if (status < 300) return "success";
  if (status < 400) return "redirect";
  if (status < 500) return "client";
  return "server";
}

/** The typed whole number of a number field, or `fallback` when it holds none. */
export function wholeNumber(text: string, fallback = 0): number {
  const value = Number.parseInt(text, 10);
  return Number.isNaN(value) ? fallback : value;
}
