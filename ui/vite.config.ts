import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";

export default defineConfig({
  plugins: [react()],
  resolve: { alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) } },
  server: { port: 1420, strictPort: true },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    rollupOptions: {
      // The script sandbox's runners are an entry of their own, so its worker
      // ("assets/scriptSandbox.worker-<hash>.js", bundled apart from the page's modules) is
      // always part of the served assets, whether a page imports the runners yet or not.
      input: { index: "index.html", scriptSandbox: "src/features/scripting/worker/sandbox.ts" },
      preserveEntrySignatures: "exports-only",
      // Large libraries in chunks of their own, loaded with the screens that use them.
      output: {
        manualChunks(id: string) {
          if (!id.includes("node_modules")) return undefined;
          // The commands import the language support: in its chunk, the view's chunk imports no other
          // and may load first (the read-only code view needs only it).
          if (/[\\/]@codemirror[\\/](lang-|language|autocomplete|search|lint|commands)/.test(id) || /[\\/]@lezer[\\/]/.test(id)) return "codemirror-languages";
          if (/[\\/](@codemirror|codemirror|style-mod|w3c-keyname|crelt)[\\/]/.test(id)) return "codemirror";
          if (/[\\/](@radix-ui|@floating-ui|react-remove-scroll[^\\/]*|aria-hidden)[\\/]/.test(id)) return "radix";
          if (/[\\/](graphql|cm6-graphql|graphql-language-service)[\\/]/.test(id)) return "graphql";
          if (/[\\/](react-markdown|remark-[^\\/]+|micromark[^\\/]*|mdast-[^\\/]+|hast-[^\\/]+|unified|vfile[^\\/]*|unist-[^\\/]+)[\\/]/.test(id)) return "markdown";
          return undefined;
        },
      },
    },
  },
  test: {
    include: ["src/**/*.test.{ts,tsx}", "eslint-rules/**/*.test.ts"],
    environment: "node",
  },
});
