// A cURL command line (as browsers and API docs copy it) turned into request fields.
import type { Auth, KeyValuePair } from "@/features/workspace";

export type CurlBodyType = "none" | "json" | "x-www-form-urlencoded" | "raw";

export interface ParsedCurl {
  url: string;
  method: string;
  headers: KeyValuePair[];
  bodyType: CurlBodyType;
  bodyContent: string;
  bodyParams: KeyValuePair[];
  auth: Auth;
  cookieString?: string;
}

const CURL_WORD = /^\s*curl\s/i;

/** Whether a text's first word is "curl" followed by a blank, in any letter case. */
export function looksLikeCurlCommand(text: string): boolean {
  return CURL_WORD.test(text);
}

const ANSI_C_ESCAPES: Record<string, string> = { n: "\n", t: "\t", r: "\r", a: "\x07", b: "\b", e: "\x1b", f: "\f", v: "\v", "\\": "\\", "'": "'", '"': '"', "?": "?" };

/** A "\" line break (LF or CRLF) at `at`: the length to skip, blanks after it included; else 0. */
function continuationLength(text: string, at: number): number {
  if (text[at] !== "\\") return 0;
  let end = at + 1;
  if (text[end] === "\r" && text[end + 1] === "\n") end += 2;
  else if (text[end] === "\n") end += 1;
  else return 0;
  while (end < text.length && /\s/.test(text[end])) end += 1;
  return end - at;
}

/** Bash's $'...' quoting, which browsers use for bodies with quotes or line breaks. */
function readAnsiCQuoted(text: string, start: number): { value: string; end: number } {
  let value = "";
  let at = start;
  while (at < text.length && text[at] !== "'") {
    if (text[at] === "\\" && at + 1 < text.length) {
      const next = text[at + 1];
      const hex = next === "x" ? /^[0-9a-fA-F]{1,2}/.exec(text.slice(at + 2)) : next === "u" ? /^[0-9a-fA-F]{4}/.exec(text.slice(at + 2)) : null;
      if (hex) {
        value += String.fromCodePoint(parseInt(hex[0], 16));
        at += 2 + hex[0].length;
      } else {
        value += ANSI_C_ESCAPES[next] ?? `\\${next}`;
        at += 2;
      }
    } else {
      value += text[at];
      at += 1;
    }
  }
  return { value, end: at + 1 };
}

// Inside double quotes the shell lets a backslash escape only these; before any other character it stays.
const DOUBLE_QUOTE_ESCAPES = new Set(["$", "`", '"', "\\"]);

// The Windows command prompt's form, which browsers copy as "Copy as cURL (cmd)": words open
// with ^" and lines end in ^.
const CMD_STYLE = /\s\^"|\s\^\r?\n/;

/** The prompt's own pass: a caret takes the next character as it is; a caret at a line's end joins the next line. */
function withoutCarets(text: string): string {
  let out = "";
  let at = 0;
  while (at < text.length) {
    if (text[at] !== "^") {
      out += text[at];
      at += 1;
      continue;
    }
    at += 1;
    if (text[at] === "\r" && text[at + 1] === "\n") at += 2;
    else if (text[at] === "\n") at += 1;
    // The character after the caret (or after the line break it joined) is taken literally.
    if (at < text.length) out += text[at];
    at += 1;
  }
  return out;
}

/**
 * Words of a command-prompt command: carets first, then the program's own argument rules: blanks
 * part words outside double quotes, a double quote opens or closes, \" is a quote and \\ a backslash.
 */
function splitCmdWords(text: string): string[] {
  const plain = withoutCarets(text);
  const words: string[] = [];
  let word = "";
  let quoted = false;
  for (let at = 0; at < plain.length; at += 1) {
    const ch = plain[at];
    if (ch === "\\" && (plain[at + 1] === '"' || plain[at + 1] === "\\")) {
      word += plain[at + 1];
      at += 1;
    } else if (ch === '"') quoted = !quoted;
    else if (!quoted && /\s/.test(ch)) {
      if (word !== "") words.push(word);
      word = "";
    } else word += ch;
  }
  if (word !== "") words.push(word);
  return words;
}

/** Words of a command as a POSIX shell or, for a copy in the command prompt's form, as Windows reads them. */
export function splitCurlWords(text: string): string[] {
  return CMD_STYLE.test(text) ? splitCmdWords(text) : splitShellWords(text);
}

/**
 * Words as the shell reads them: quotes group, "\" line breaks join lines, a backslash escapes the next
 * character outside quotes (so the '\'' that ends, escapes and reopens single quotes gives an
 * apostrophe), single quotes keep every character, and double quotes let a backslash escape only
 * "$", "`", '"' and itself. A JSON body's own escapes such as \" and \n thus arrive unchanged.
 */
function splitShellWords(text: string): string[] {
  const words: string[] = [];
  let word = "";
  let at = 0;
  const endWord = () => {
    if (word !== "") words.push(word);
    word = "";
  };
  while (at < text.length) {
    const joined = continuationLength(text, at);
    if (joined > 0) {
      at += joined;
      continue;
    }
    const ch = text[at];
    if (ch === "$" && text[at + 1] === "'") {
      const quoted = readAnsiCQuoted(text, at + 2);
      word += quoted.value;
      at = quoted.end;
    } else if (ch === "'") {
      const close = text.indexOf("'", at + 1);
      const end = close < 0 ? text.length : close; // an unclosed quote runs to the end of the text
      word += text.slice(at + 1, end);
      at = end + 1;
    } else if (ch === '"') {
      at += 1;
      while (at < text.length && text[at] !== ch) {
        const inner = continuationLength(text, at);
        if (inner > 0) {
          at += inner;
        } else if (text[at] === "\\" && DOUBLE_QUOTE_ESCAPES.has(text[at + 1])) {
          word += text[at + 1];
          at += 2;
        } else {
          word += text[at];
          at += 1;
        }
      }
      at += 1; // the closing quote; an unclosed quote runs to the end of the text
    } else if (/\s/.test(ch)) {
      endWord();
      at += 1;
    } else if (ch === "\\" && at + 1 < text.length) {
      word += text[at + 1];
      at += 2;
    } else {
      word += ch;
      at += 1;
    }
  }
  endWord();
  return words;
}

const METHOD_OPTIONS = new Set(["-X", "--request"]);
const HEADER_OPTIONS = new Set(["-H", "--header"]);
const DATA_OPTIONS = new Set(["-d", "--data", "--data-raw", "--data-binary", "--data-ascii"]);
const USER_OPTIONS = new Set(["-u", "--user"]);
const COOKIE_OPTIONS = new Set(["-b", "--cookie"]);
const URL_OPTION = "--url";
const VALUE_OPTIONS = new Set([...METHOD_OPTIONS, ...HEADER_OPTIONS, ...DATA_OPTIONS, ...USER_OPTIONS, ...COOKIE_OPTIONS, URL_OPTION]);

const QUOTE = /^["']|["']$/g;
const URL_START = /^(http|www|\{\{|\/)/;

const row = (makeId: () => string, key: string, value: string): KeyValuePair => ({ id: makeId(), key, value, enabled: true, type: "text" });

function parsesAsJson(text: string): boolean {
  try {
    JSON.parse(text);
    return true;
  } catch {
    return false;
  }
}

function bodyTypeOf(data: string, headers: KeyValuePair[], makeId: () => string): CurlBodyType {
  const contentType = headers.find((h) => h.key.toLowerCase() === "content-type");
  if (contentType) {
    const value = contentType.value.toLowerCase();
    if (value.includes("application/json")) return "json";
    if (value.includes("application/x-www-form-urlencoded")) return "x-www-form-urlencoded";
    return "raw";
  }
  if (parsesAsJson(data)) {
    headers.push(row(makeId, "Content-Type", "application/json"));
    return "json";
  }
  headers.push(row(makeId, "Content-Type", "application/x-www-form-urlencoded"));
  return "x-www-form-urlencoded";
}

/** The request fields of a cURL command, or null when the text's first word is not "curl". */
export function parseCurlCommand(text: string, makeId: () => string = () => crypto.randomUUID()): ParsedCurl | null {
  if (typeof text !== "string" || !looksLikeCurlCommand(text)) return null;
  const words = splitCurlWords(text).slice(1);
  let url = "";
  let method = "GET";
  const headers: KeyValuePair[] = [];
  let data: string | undefined;
  let auth: Auth = { type: "none" };
  let cookieText: string | undefined;

  for (let at = 0; at < words.length; at += 1) {
    const word = words[at];
    if (VALUE_OPTIONS.has(word)) {
      const value = words[at + 1];
      if (value === undefined) break;
      at += 1;
      if (METHOD_OPTIONS.has(word)) method = value.toUpperCase();
      else if (HEADER_OPTIONS.has(word)) {
        const colon = value.indexOf(":");
        if (colon >= 0) headers.push(row(makeId, value.slice(0, colon).trim(), value.slice(colon + 1).trim()));
      } else if (DATA_OPTIONS.has(word)) {
        data = data === undefined ? value : `${data}&${value}`;
        if (method === "GET") method = "POST";
      } else if (USER_OPTIONS.has(word)) {
        const colon = value.indexOf(":");
        auth = {
          type: "basic",
          basicUsername: colon >= 0 ? value.slice(0, colon) : value,
          basicPassword: colon >= 0 ? value.slice(colon + 1) : "",
        };
      } else if (COOKIE_OPTIONS.has(word)) cookieText = value;
      else url = value;
    } else if (word === "--digest") {
      auth = {
        type: "digest",
        digestUsername: auth.basicUsername ?? auth.digestUsername ?? "",
        digestPassword: auth.basicPassword ?? auth.digestPassword ?? "",
      };
    } else if (!word.startsWith("-")) {
      const bare = word.replace(QUOTE, "");
      if (url === "" && URL_START.test(bare)) url = bare;
    }
  }

  const bodyType = data === undefined ? "none" : bodyTypeOf(data, headers, makeId);
  const bodyParams =
    bodyType === "x-www-form-urlencoded" && data !== undefined
      ? [...new URLSearchParams(data)].map(([key, value]) => row(makeId, key, value))
      : [];
  const cookieString = cookieText ?? headers.find((h) => h.key.toLowerCase() === "cookie")?.value;
  return {
    url,
    method,
    headers,
    bodyType,
    bodyContent: data ?? "",
    bodyParams,
    auth,
    ...(cookieString !== undefined ? { cookieString } : {}),
  };
}
