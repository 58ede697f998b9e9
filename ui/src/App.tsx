import { Suspense } from "react";
import { RouterProvider } from "react-router-dom";
import { AuthProvider } from "./auth/AuthProvider";
import { AppErrorBoundary } from "./components/ErrorBoundary";
import { ConsoleProvider } from "./console/ConsoleProvider";
import { router } from "./router";

export function App() {
  return (
    <Suspense fallback={<div className="full-loading">Loading...</div>}>
      <AppErrorBoundary>
        <AuthProvider>
          <ConsoleProvider>
            <RouterProvider router={router} />
          </ConsoleProvider>
        </AuthProvider>
      </AppErrorBoundary>
    </Suspense>
  );
}
