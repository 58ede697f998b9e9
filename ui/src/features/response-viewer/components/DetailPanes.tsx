// The Headers, Cookies and Tests tabs of a response.
import { CircleCheck, CircleX } from "@/ui";
import type { TestResult } from "@/features/sending";
import type { ResponseCookie } from "../model/cookies";
import styles from "./ResponseViewer.module.css";

export function HeadersPane({ headers }: { headers: Record<string, string> }) {
  return (
    <table className={styles.table}>
      <tbody>
        {Object.entries(headers).map(([name, value]) => (
          <tr key={name}>
            <th scope="row" className={styles.headerName}>
              {name}
            </th>
            <td className={styles.cellValue}>{value}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function EmptyState({ title, note }: { title: string; note: string }) {
  return (
    <div className={styles.empty}>
      <p className={styles.emptyTitle}>{title}</p>
      <p className={styles.emptyNote}>{note}</p>
    </div>
  );
}

export function CookiesPane({ cookies }: { cookies: ResponseCookie[] }) {
  if (cookies.length === 0)
    return <EmptyState title="No cookies found" note='Note: Standard browser security often hides "Set-Cookie" headers unless proxied.' />;
  return (
    <table className={styles.table}>
      <thead>
        <tr>
          <th scope="col">Name</th>
          <th scope="col">Value</th>
          <th scope="col">Attributes</th>
        </tr>
      </thead>
      <tbody>
        {cookies.map((cookie, index) => (
          <tr key={index}>
            <td className={styles.headerName}>{cookie.name}</td>
            <td className={styles.cellValue}>{cookie.value}</td>
            <td className={styles.cellMuted}>{cookie.attributes}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function TestsPane({ results }: { results: TestResult[] }) {
  if (results.length === 0)
    return (
      <EmptyState
        title="No tests ran"
        note="Declare them with pm.test() in Scripts → Post-response, or let the AI tab generate them from this response."
      />
    );
  const failed = results.filter((result) => !result.passed).length;
  return (
    <div className={styles.tests}>
      <p className={styles.testSummary}>
        <span className={styles.passed}>{results.length - failed} passed</span>
        {failed > 0 && <span className={styles.failed}>{failed} failed</span>}
      </p>
      <ul className={styles.testList}>
        {results.map((result, index) => (
          <li key={index} className={styles.testRow} data-passed={result.passed}>
            {result.passed ? (
              <CircleCheck size={14} className={styles.passed} aria-label="passed" />
            ) : (
              <CircleX size={14} className={styles.failed} aria-label="failed" />
            )}
            <span className={styles.testName}>{result.name}</span>
            {result.error && <span className={styles.testError}>{result.error}</span>}
          </li>
        ))}
      </ul>
    </div>
  );
}
