import { IconButton, X } from "@/ui";
import { HELP_EXAMPLES } from "../model/helpExamples";
import styles from "./MarkdownDocumentEditor.module.css";

export function HelpPanel({ onClose }: { onClose(): void }) {
  return (
    <aside className={styles.help} aria-label="Markdown Guide">
      <header className={styles.helpHeader}>
        <h3>Markdown Guide</h3>
        <IconButton size="sm" label="Close" icon={<X size={14} />} onClick={onClose} noTooltip />
      </header>
      <div className={styles.helpBody}>
        {HELP_EXAMPLES.map((example) => (
          <section key={example.label} className={styles.example}>
            <h4>{example.label}</h4>
            <pre>{example.text}</pre>
          </section>
        ))}
        <p className={styles.powered}>Powered by CommonMark &amp; GFM</p>
      </div>
    </aside>
  );
}
