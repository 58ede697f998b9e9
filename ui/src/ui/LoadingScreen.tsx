import styles from "./LoadingScreen.module.css";

/** Fills the window while a page or the signed-in user loads. */
export function LoadingScreen() {
  return (
    <div className={styles.screen} role="status">
      Loading...
    </div>
  );
}
