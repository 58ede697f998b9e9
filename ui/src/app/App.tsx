import { Suspense, useEffect } from "react";
import { RouterProvider } from "react-router-dom";
import { startAssistantSettings } from "@/features/assistant";
import { AuthProvider } from "@/features/auth";
import { AppErrorBoundary } from "./ErrorBoundary";
import { ConsoleProvider } from "@/features/console";
import { router } from "./router";
import { TrafficProvider } from "@/features/traffic";
import { MockProvider } from "@/features/mocks";
import { StartupUpdateDialog, startUsageEvents } from "@/features/updates";
import { watchCloseRequests } from "@/features/window";
import { isInsideShell } from "@/lib/bridge/bridge";
import { currentWindow } from "@/lib/bridge/shell";
import { LoadingScreen, TooltipProvider } from "@/ui";
import { ConnectionNotice } from "./ConnectionNotice";
import { DroppedEventsNotice } from "./DroppedEventsNotice";
import { WindowNotice } from "./WindowNotice";
import styles from "./App.module.css";

export function App() {
  // Once per page load: the start runs only the first time.
  useEffect(startUsageEvents, []);
  useEffect(startAssistantSettings, []);
  // The window manager's close asks the page first, as the title bar's Close does.
  useEffect(() => (isInsideShell() ? watchCloseRequests(currentWindow().close) : undefined), []);
  return (
    <div className={styles.shell}>
      <ConnectionNotice />
      <DroppedEventsNotice />
      <WindowNotice />
      <div className={styles.page}>
        <Suspense fallback={<LoadingScreen />}>
          <AppErrorBoundary>
            <AuthProvider>
              <ConsoleProvider>
                <TooltipProvider>
                  <TrafficProvider>
                    <MockProvider>
                      <StartupUpdateDialog />
                      <RouterProvider router={router} />
                    </MockProvider>
                  </TrafficProvider>
                </TooltipProvider>
              </ConsoleProvider>
            </AuthProvider>
          </AppErrorBoundary>
        </Suspense>
      </div>
    </div>
  );
}
