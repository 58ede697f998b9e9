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
import { LoadingScreen, TooltipProvider } from "@/ui";
import { ConnectionNotice } from "./ConnectionNotice";
import { DroppedEventsNotice } from "./DroppedEventsNotice";
import styles from "./App.module.css";

export function App() {
  // Once per page load: the start runs only the first time.
  useEffect(startUsageEvents, []);
  useEffect(startAssistantSettings, []);
  return (
    <div className={styles.shell}>
      <ConnectionNotice />
      <DroppedEventsNotice />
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
