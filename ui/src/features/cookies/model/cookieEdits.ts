// Edits of the cookie jar by hand: each gives a new jar that replaces the workspace's at once.
import type { CookieRecord } from "@/features/workspace";

export interface DomainGroup {
  domain: string;
  cookies: CookieRecord[];
}

/** Groups by the exact domain text, jar order kept inside; a filter keeps domains containing it, any case. */
export function groupByDomain(jar: readonly CookieRecord[], filter: string): DomainGroup[] {
  const groups = new Map<string, CookieRecord[]>();
  for (const cookie of jar) {
    const list = groups.get(cookie.domain);
    if (list) list.push(cookie);
    else groups.set(cookie.domain, [cookie]);
  }
  const needle = filter.toLowerCase();
  return [...groups.keys()]
    .filter((domain) => needle === "" || domain.toLowerCase().includes(needle))
    .sort((a, b) => (a < b ? -1 : a > b ? 1 : 0))
    .map((domain) => ({ domain, cookies: groups.get(domain)! }));
}

/** While a filter is typed every listed group opens; clearing it leaves the groups as they are. */
export function expandForFilter(expanded: ReadonlySet<string>, groups: readonly DomainGroup[], filter: string): ReadonlySet<string> {
  if (filter === "" || groups.every((group) => expanded.has(group.domain))) return expanded;
  return new Set([...expanded, ...groups.map((group) => group.domain)]);
}

const newCookie = (id: string, domain: string, name: string, value: string): CookieRecord => ({
  id,
  domain,
  path: "/",
  name,
  value,
  expires: "Session",
  httpOnly: false,
  secure: false,
});

/** "Add Domain": a placeholder cookie for the trimmed domain; a blank domain adds nothing. */
export function addDomain(jar: readonly CookieRecord[], domain: string, makeId: () => string): CookieRecord[] {
  const trimmed = domain.trim();
  return trimmed === "" ? [...jar] : [...jar, newCookie(makeId(), trimmed, "cookie_name", "cookie_value")];
}

export function addCookie(jar: readonly CookieRecord[], domain: string, makeId: () => string): CookieRecord[] {
  return [...jar, newCookie(makeId(), domain, "NewCookie", "Value")];
}

export const deleteDomain = (jar: readonly CookieRecord[], domain: string) => jar.filter((cookie) => cookie.domain !== domain);
export const deleteCookie = (jar: readonly CookieRecord[], id: string) => jar.filter((cookie) => cookie.id !== id);

export type EditableField = "name" | "value" | "path" | "expires" | "httpOnly" | "secure";

/** Replaces one field of one cookie; the domain of an existing cookie is not editable. */
export function editCookie<F extends EditableField>(jar: readonly CookieRecord[], id: string, field: F, value: CookieRecord[F]): CookieRecord[] {
  return jar.map((cookie) => (cookie.id === id ? { ...cookie, [field]: value } : cookie));
}

export const cookieCount = (count: number) => `(${count} cookies)`;
