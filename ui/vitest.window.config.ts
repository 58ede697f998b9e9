import { defineConfig } from "vitest/config";

// Drives the program's own window (GTK + WebKitGTK) through WebKitWebDriver under a virtual
// display with a window manager (window-tests/display.ts).
export default defineConfig({
  test: {
    include: ["window-tests/**/*.test.ts"],
    globalSetup: ["window-tests/display.ts"],
    environment: "node",
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
