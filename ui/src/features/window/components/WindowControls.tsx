import { currentWindow } from "@/lib/bridge/shell";
import { CloseIcon, MinusIcon, SquareIcon } from "@/ui/Icons";

function run(action: () => Promise<void>, what: string) {
  action().catch((error) => console.error(`Failed to ${what} the window:`, error));
}

/** Minimise, maximise or restore, and close: the frameless window's own buttons. */
export function WindowControls() {
  const appWindow = currentWindow();
  return (
    <div className="window-controls app-region-no-drag">
      <button type="button" className="window-button" aria-label="Minimize" onClick={() => run(appWindow.minimize, "minimize")}>
        <MinusIcon />
      </button>
      <button type="button" className="window-button" aria-label="Maximize" onClick={() => run(appWindow.toggleMaximize, "maximize")}>
        <SquareIcon />
      </button>
      <button type="button" className="window-button window-button-close" aria-label="Close" onClick={() => run(appWindow.close, "close")}>
        <CloseIcon />
      </button>
    </div>
  );
}
