import type { ReactNode } from "react";
import { onDragRegionMouseDown, WindowControls } from "@/features/window";

/** The pages outside the workbench: a draggable dark background, window buttons, a central card. */
export function AuthLayout({ children, wide }: { children: ReactNode; wide?: boolean }) {
  return (
    <div className="auth-page app-region-drag" onMouseDown={onDragRegionMouseDown}>
      <div className="auth-controls">
        <WindowControls />
      </div>
      <main className={`auth-card app-region-no-drag${wide ? " auth-card-wide" : ""}`}>{children}</main>
    </div>
  );
}

export function AuthHeader({ title, line }: { title: string; line: string }) {
  return (
    <header className="auth-header">
      <img src="/logo/quorvelin-white.svg" alt="Quorvelin" className="auth-logo" />
      <h1>{title}</h1>
      <p className="muted">{line}</p>
    </header>
  );
}
