// What a provider may see of a request: secrets replaced by "<redacted>", long bodies cut.

export const REDACTED = "<redacted>";
export const BODY_LIMIT = 4000;

const SENSITIVE_NAME =
  /authorization|cookie|token|secret|password|passwd|pwd|credential|session|signature|apikey|api[-_ ]?key|private[-_ ]?key/i;
const JWT = /\beyJ[A-Za-z0-9_-]{4,}\.[A-Za-z0-9_-]{4,}\.[A-Za-z0-9_-]*/g;
const SCHEME_CREDENTIAL = /\b(Bearer|Basic|Digest|Token)\s+[A-Za-z0-9._~+/=-]{8,}/gi;
const USERINFO = /^([A-Za-z][A-Za-z0-9+.-]*:\/\/)[^/?#@]*@/;

export function isSensitiveName(name: string): boolean {
  return SENSITIVE_NAME.test(name);
}

/** Tokens and scheme credentials anywhere in a text. */
export function redactText(text: string): string {
  return text.replace(JWT, REDACTED).replace(SCHEME_CREDENTIAL, (_match, scheme: string) => `${scheme} ${REDACTED}`);
}

export function redactValue(name: string, value: string): string {
  if (isSensitiveName(name) && value !== "") return REDACTED;
  return redactText(value);
}

function parseJson(text: string): { value: unknown } | null {
  try {
    return { value: JSON.parse(text) as unknown };
  } catch {
    return null;
  }
}

// A text member that itself holds JSON (a wrapped payload) is redacted inside too.
function redactJsonText(text: string): string {
  const trimmed = text.trim();
  if (trimmed.startsWith("{") || trimmed.startsWith("[")) {
    const parsed = parseJson(trimmed);
    if (parsed) return JSON.stringify(redactJson(parsed.value));
  }
  return redactText(text);
}

export function redactJson(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(redactJson);
  if (typeof value === "string") return redactJsonText(value);
  if (value !== null && typeof value === "object") {
    const result: Record<string, unknown> = {};
    for (const [name, member] of Object.entries(value)) {
      result[name] = isSensitiveName(name) && member !== null ? REDACTED : redactJson(member);
    }
    return result;
  }
  return value;
}

/** Cuts after `limit` characters (code points, so a character is never split), noting the full length. */
export function truncate(text: string, limit = BODY_LIMIT): string {
  if (text.length <= limit) return text;
  let characters = 0;
  let cut = -1;
  for (let index = 0; index < text.length; index += 1) {
    const code = text.charCodeAt(index);
    // A high surrogate and its low half count as one character.
    if (code >= 0xd800 && code <= 0xdbff && index + 1 < text.length) {
      const next = text.charCodeAt(index + 1);
      if (next >= 0xdc00 && next <= 0xdfff) index += 1;
    }
    characters += 1;
    if (characters === limit) cut = index + 1;
  }
  if (characters <= limit) return text;
  return `${text.slice(0, cut)}\n... (truncated, ${characters} chars total)`;
}

export function redactBody(text: string): string {
  if (text === "") return "";
  const parsed = parseJson(text);
  const redacted = parsed ? JSON.stringify(redactJson(parsed.value), null, 2) : redactText(text);
  return truncate(redacted);
}

function redactQuery(query: string): string {
  return query
    .split("&")
    .map((piece) => {
      const equals = piece.indexOf("=");
      if (equals < 0) return piece;
      const name = piece.slice(0, equals);
      return isSensitiveName(name) ? `${name}=${REDACTED}` : piece;
    })
    .join("&");
}

function redactAddress(address: string): string {
  return redactText(address.replace(USERINFO, `$1${REDACTED}@`));
}

/** User information and the fragment go whole; sensitive query values go; the rest gets the text rule. */
export function redactUrl(url: string): string {
  const hash = url.indexOf("#");
  const fragment = hash < 0 ? "" : hash === url.length - 1 ? "#" : `#${REDACTED}`;
  const withoutFragment = hash < 0 ? url : url.slice(0, hash);
  const question = withoutFragment.indexOf("?");
  if (question < 0) return redactAddress(withoutFragment) + fragment;
  const address = withoutFragment.slice(0, question);
  const afterQuery = withoutFragment.slice(question + 1);
  const second = afterQuery.indexOf("?");
  const query = second < 0 ? afterQuery : afterQuery.slice(0, second);
  const tail = second < 0 ? "" : redactText(afterQuery.slice(second));
  return `${redactAddress(address)}?${redactQuery(query)}${tail}${fragment}`;
}
