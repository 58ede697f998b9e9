import { defineConfig } from "vitest/config";

// Drives the real back end (`quorvelin --serve`) and the cloud stand-in with Chromium.
export default defineConfig({
  test: {
    include: ["browser-tests/**/*.test.ts"],
    globalSetup: ["browser-tests/globalSetup.ts"],
    environment: "node",
    testTimeout: 30_000,
    hookTimeout: 30_000,
    fileParallelism: false,
  },
});
