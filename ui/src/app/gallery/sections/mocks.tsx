// The Mocks view against the real mock runtime of the back end.
import { MocksView } from "@/features/mocks";
import styles from "./mocks.module.css";

export const title = "Mocks";

export function Section() {
  return (
    <div className={styles.view} data-testid="mocks-view">
      <MocksView />
    </div>
  );
}
