import styles from "./NotAvailable.module.css";

/** The place of a screen that comes later: it says so plainly. */
export function NotAvailable({ title, compact }: { title: string; compact?: boolean }) {
  return (
    <section className={[styles.box, compact && styles.compact].filter(Boolean).join(" ")} aria-label={title}>
      <h2 className={styles.title}>{title}</h2>
      <p className={styles.note}>Not available yet.</p>
    </section>
  );
}
