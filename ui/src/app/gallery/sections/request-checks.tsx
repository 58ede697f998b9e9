// The AI tab's local helpers in the request editor: a request with many findings after a 401,
// and one full of literal values to extract. Click the cards to open the views.
import { useState } from "react";
import { RequestEditor } from "@/features/request-editor";
import type { ResponseRecord } from "@/features/sending";
import type { VariableScopeMap } from "@/features/variables";
import { newRequestTemplate, type HttpRequest, type KeyValuePair } from "@/features/workspace";
import styles from "./request-editor.module.css";

export const title = "Request checks";

const VARIABLES: VariableScopeMap = {
  host: { value: "https://api.example.test", folderId: "global", id: "v1", source: "global", secret: false },
};
const GLOBALS: KeyValuePair[] = [{ id: "g1", key: "Token", value: "old", enabled: false }];

const row = (id: string, key: string, value: string) => ({ id, key, value, enabled: true, type: "text" });

const MANY_FINDINGS: HttpRequest = {
  ...newRequestTemplate(),
  id: "checks-many",
  url: "http://127.0.0.1:8080/users/:id/posts/{postId}?q={{query}}",
  headers: [row("h1", "Authorization", "Bearer abc"), row("h2", "Accept", "*/*"), row("h3", "accept", "application/json")],
  auth: { type: "bearer", bearerToken: "" },
  verifySSL: false,
};

const UNAUTHORIZED = { status: 401, statusText: "Unauthorized", headers: {}, body: "", error: null } as unknown as ResponseRecord;

const LITERALS: HttpRequest = {
  ...newRequestTemplate(),
  id: "checks-literals",
  method: "POST",
  url: "https://api.example.test/categories/7/items/9f1c2b3a-0d4e-4f56-8a7b-1c2d3e4f5a6b?api_key=k-123456789",
  params: [row("p1", "api_key", "k-123456789")],
  headers: [row("h1", "X-Api-Key", "sk_live_0123456789abcdef")],
  auth: { type: "bearer", bearerToken: "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln" },
  bodyContent: JSON.stringify({ refresh: "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIyIn0.c2ln", quantity: 2 }, null, 2),
};

function Sample({ label, start, response }: { label: string; start: HttpRequest; response: ResponseRecord | null }) {
  const [request, setRequest] = useState(start);
  return (
    <div className={styles.sample} data-sample={start.id}>
      <span className={styles.label}>{label}</span>
      <div className={styles.frame}>
        <RequestEditor
          request={request}
          response={response}
          onRequestChange={setRequest}
          onSend={() => {}}
          onSave={() => {}}
          loading={false}
          cookieJar={[]}
          availableVariables={VARIABLES}
          globalVariables={GLOBALS}
          onVariableCreate={() => {}}
          activeCollectionId="folder-1"
        />
      </div>
    </div>
  );
}

export function Section() {
  return (
    <div className={styles.samples}>
      <Sample label="Many findings, after a 401" start={MANY_FINDINGS} response={UNAUTHORIZED} />
      <Sample label="Literal values to extract" start={LITERALS} response={null} />
    </div>
  );
}
