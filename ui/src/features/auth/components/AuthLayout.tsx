import type { ReactNode } from "react";
import { onDragRegionMouseDown, WindowControls } from "@/features/window";
import styles from "./AuthLayout.module.css";

/** The pages outside the workbench: a draggable dark background, window buttons, a central card. */
export function AuthLayout({ children, wide }: { children: ReactNode; wide?: boolean }) {
  return (
    <div className={`${styles.page} app-region-drag`} onMouseDown={onDragRegionMouseDown}>
      <div className={styles.controls}>
        <WindowControls />
      </div>
      <main className={`${styles.card} app-region-no-drag${wide ? ` ${styles.wide}` : ""}`}>{children}</main>
    </div>
  );
}

export function AuthHeader({ title, line }: { title: string; line: string }) {
  return (
    <header className={styles.header}>
      <img src="/logo/quorvelin-white.svg" alt="Quorvelin" className={styles.logo} />
      <h1>{title}</h1>
      <p className={styles.line}>{line}</p>
    </header>
  );
}
