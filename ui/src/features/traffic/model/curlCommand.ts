// A captured request as a cURL command, and the ticked sessions as a shell script of them.
import { shellQuote } from "@/features/codegen";
import { requestCutReason } from "./bodyCut";
import { headersWithout } from "./headers";
import type { SessionDetail } from "./records";

const NOT_RESENT = new Set(["host", "content-length", "transfer-encoding"]);

export function curlCommand(detail: SessionDetail): string {
  const lines = [`curl -X ${shellQuote(detail.method)} ${shellQuote(detail.url)}`];
  for (const [name, value] of headersWithout(detail.requestHeaders, NOT_RESENT)) lines.push(`  -H ${shellQuote(`${name}: ${value}`)}`);
  // --data-raw: -d (and --data-binary) would upload a local file for a captured body starting with "@".
  if (detail.requestBody) lines.push(`  --data-raw ${shellQuote(detail.requestBody)}`);
  return lines.join(" \\\n");
}

/** A captured value put in a comment must not end the comment and start a command line. */
const oneLine = (text: string) => text.replace(/[\r\n]+/g, " ");

export function curlScript(details: readonly SessionDetail[], now: Date): string {
  const blocks = details
    .filter((detail) => detail.method !== "CONNECT")
    .map((detail) => {
      const cut = requestCutReason(detail);
      return `${oneLine(`# ── #${detail.sequence} ${detail.method} ${detail.url}`)}\n${cut ? `# ${cut}: this command sends only that part\n` : ""}${curlCommand(detail)}`;
    });
  return `#!/bin/sh\n# Exported from Tolvaro Quorvelin — ${now.toISOString()}\n\n${blocks.join("\n\n")}\n`;
}
