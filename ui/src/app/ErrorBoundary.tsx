import { Component, type ReactNode } from "react";
import { restartApp } from "@/lib/bridge/shell";
import { Button } from "@/ui";
import { PanelScreen } from "./PanelScreen";

/** The whole window's last resort: only "Relaunch app" remains. It does not reset by itself. */
export class AppErrorBoundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: unknown) {
    console.error("The interface failed:", error);
  }

  render() {
    return this.state.failed ? <ErrorScreen /> : this.props.children;
  }
}

export function ErrorScreen() {
  const relaunch = () => restartApp().catch((error) => console.error("Failed to restart the app:", error));
  return (
    <PanelScreen
      label="Error"
      title="We're fixing it"
      actions={
        <Button size="lg" onClick={relaunch}>
          Relaunch app
        </Button>
      }
    >
      The app encountered an error and needs to be restarted.
      <br />
      We know about it and we're working to fix it.
    </PanelScreen>
  );
}
