// The server's port field: digits only, emptied while retyped, and a number no listener can take
// refused with a message; only a port the server can listen on reaches the record.
import { useEffect, useState } from "react";
import { readPortField } from "@/lib/ports/portField";
import { Input } from "@/ui";
import parts from "./parts.module.css";

const RULES = { allowZero: true };

export function PortSetting({ port, onChange }: { port: number; onChange(port: number): void }) {
  const [text, setText] = useState(String(port));
  const reading = readPortField(text, RULES);
  // A port changed elsewhere (an import, another server's record) shows at once.
  useEffect(() => {
    setText((shown) => (readPortField(shown, RULES).port === port ? shown : String(port)));
  }, [port]);

  return (
    <>
      <Input
        inputMode="numeric"
        aria-label="Port"
        aria-invalid={reading.error !== null}
        value={text}
        onChange={(event) => {
          const typed = readPortField(event.target.value, RULES);
          setText(typed.text);
          if (typed.port !== null && typed.port !== port) onChange(typed.port);
        }}
        // Leaving the field with no port in it shows the port the server keeps.
        onBlur={() => {
          if (reading.port === null) setText(String(port));
        }}
      />
      {reading.error !== null && (
        <span className={parts.error} role="alert">
          {reading.error}
        </span>
      )}
    </>
  );
}
