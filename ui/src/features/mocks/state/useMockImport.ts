// The import of one picked file: a hidden file input, its text turned into a server or a message.
import { useRef, useState, type ChangeEvent } from "react";
import { track } from "@/features/updates";
import { readFileText } from "../api/files";
import { importServer } from "../model/importFile";
import type { MockServer } from "../model/records";

export function useMockImport(servers: readonly MockServer[], onImported: (server: MockServer) => void) {
  const input = useRef<HTMLInputElement>(null);
  const [error, setError] = useState<string | null>(null);

  const choose = () => input.current?.click();

  const onChange = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Cleared so that choosing the same file again fires a change.
    event.target.value = "";
    if (!file) return;
    try {
      const server = importServer(await readFileText(file), servers);
      setError(null);
      onImported(server);
      track("mock_server_imported", { routes: server.routes.length });
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
    }
  };

  const inputProps = { ref: input, type: "file", accept: ".json,application/json", hidden: true, onChange: (event: ChangeEvent<HTMLInputElement>) => void onChange(event), "data-testid": "mock-import-input" } as const;
  return { choose, error, dismiss: () => setError(null), inputProps };
}
