// The assistant's place in the editor.
import { Sparkles } from "@/ui";
import styles from "./panes.module.css";

export function AiPane() {
  return (
    <div className={styles.empty}>
      <Sparkles size={20} aria-hidden="true" />
      <p>The assistant is not available yet.</p>
    </div>
  );
}
