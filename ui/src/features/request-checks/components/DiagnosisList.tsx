// The findings of the local checks, each with its severity's sign and colour.
import { CircleAlert, Info } from "@/ui";
import type { RequestFinding } from "../model/checkRequest";
import styles from "./LocalHelpers.module.css";

export function DiagnosisList({ findings }: { findings: readonly RequestFinding[] }) {
  if (findings.length === 0)
    return <p className={styles.note}>As checagens locais não encontraram problemas nesta requisição.</p>;
  return (
    <ul className={styles.findings} aria-label="Diagnóstico">
      {findings.map((finding) => {
        const Icon = finding.severity === "info" ? Info : CircleAlert;
        return (
          <li key={finding.id} className={`${styles.finding} ${styles[finding.severity]}`} data-severity={finding.severity}>
            <Icon size={16} aria-hidden="true" className={styles.findingIcon} />
            <div>
              <p className={styles.findingTitle}>{finding.title}</p>
              <p className={styles.findingDetail}>{finding.detail}</p>
            </div>
          </li>
        );
      })}
    </ul>
  );
}
