// The request's cookies as a table and the response's Set-Cookie lines as cards.
import { requestCookies, responseSetCookies, type SetCookieLine } from "../../model/cookies";
import type { SessionDetail } from "../../model/records";
import styles from "./Inspector.module.css";

const CHIPS: Array<[keyof SetCookieLine, string]> = [
  ["domain", "Domain="],
  ["path", "Path="],
  ["expires", "Expires="],
  ["maxAge", "Max-Age="],
  ["sameSite", "SameSite="],
];

export function CookiesPanel({ detail }: { detail: SessionDetail | null }) {
  if (!detail) return <p className={styles.none}>Loading session detail…</p>;
  const sent = requestCookies(detail.requestHeaders);
  const set = responseSetCookies(detail.responseHeaders);
  return (
    <div className={styles.sections}>
      <section>
        <h3 className={styles.heading}>Request Cookies ({sent.length})</h3>
        {sent.length === 0 ? (
          <p className={styles.none}>No cookies sent</p>
        ) : (
          <table className={styles.table}>
            <thead>
              <tr>
                <th>Name</th>
                <th>Value</th>
              </tr>
            </thead>
            <tbody>
              {sent.map((cookie, index) => (
                <tr key={index}>
                  <th scope="row">{cookie.name}</th>
                  <td>{cookie.value}</td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </section>
      <section>
        <h3 className={styles.heading}>Response Set-Cookie ({set.length})</h3>
        {set.length === 0 ? <p className={styles.none}>No Set-Cookie headers</p> : set.map((cookie, index) => <SetCookieCard key={index} cookie={cookie} />)}
      </section>
    </div>
  );
}

function SetCookieCard({ cookie }: { cookie: SetCookieLine }) {
  const chips = CHIPS.filter(([field]) => cookie[field] !== undefined).map(([field, label]) => `${label}${cookie[field]}`);
  if (cookie.httpOnly) chips.push("HttpOnly");
  if (cookie.secure) chips.push("Secure");
  return (
    <div className={styles.card}>
      <div className={styles.cookieName}>
        {cookie.name}={cookie.value === "" ? <em>empty</em> : cookie.value}
      </div>
      <div className={styles.chips}>
        {chips.length === 0 ? (
          <span className={styles.none}>No attributes</span>
        ) : (
          chips.map((chip) => (
            <span key={chip} className={styles.chip}>
              {chip}
            </span>
          ))
        )}
      </div>
    </div>
  );
}
