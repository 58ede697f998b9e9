// The code snippet dialog over sample requests: a JSON POST, a form with awkward values, and
// one whose URL starts with a placeholder (the raw HTTP form cannot parse it).
import { useState } from "react";
import { CodeSnippetDialog } from "@/features/codegen";
import { newRequestTemplate, type HttpRequest } from "@/features/workspace";
import { Button } from "@/ui";
import styles from "./codegen.module.css";

export const title = "Code snippets";

const row = (id: string, key: string, value: string, extra: { type?: string; enabled?: boolean } = {}) => ({ id, key, value, enabled: true, type: "text", ...extra });

const SAMPLES: { label: string; request: HttpRequest }[] = [
  {
    label: "JSON POST",
    request: {
      ...newRequestTemplate(),
      method: "POST",
      url: "http://127.0.0.1:8080/todos",
      headers: [row("h1", "Accept", "application/json")],
      auth: { type: "bearer", bearerToken: "tok_4f9a2c" },
    },
  },
  {
    label: "Form with quotes",
    request: {
      ...newRequestTemplate(),
      method: "PUT",
      url: "http://127.0.0.1:8080/profile",
      params: [row("p1", "lang", "pt-BR")],
      headers: [row("h1", "X-Note", `it's "fine" $(not run)`)],
      bodyType: "form-data",
      bodyParams: [row("b1", "name", "Ana Sá\nsegunda linha"), row("b2", "avatar", "", { type: "file" }), row("b3", "off", "x", { enabled: false })],
      followRedirects: false,
      httpVersion: "http2",
    },
  },
  {
    label: "Placeholder URL",
    request: { ...newRequestTemplate(), url: "{{baseUrl}}/users/:id", headers: [row("h1", "Authorization", "Bearer {{token}}")] },
  },
];

export function Section() {
  const [shown, setShown] = useState<HttpRequest | null>(null);
  return (
    <div className={styles.row}>
      {SAMPLES.map(({ label, request }) => (
        <Button key={label} variant="outline" onClick={() => setShown(request)}>
          {label}
        </Button>
      ))}
      <CodeSnippetDialog request={shown ?? SAMPLES[0].request} open={shown !== null} onClose={() => setShown(null)} />
    </div>
  );
}
