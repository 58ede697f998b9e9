import { useState, type ReactNode } from "react";
import { CodeEditor, JsonBodyEditor, scriptLanguage } from "@/features/code-editor";
import type { VariableScopeMap } from "@/features/variables";
import styles from "./code-editor.module.css";

export const title = "Code editor";

const VARIABLES: VariableScopeMap = {
  baseUrl: { value: "https://api.example.test", secret: false, source: "global", folderId: "global", id: "g-1" },
  userId: { value: "42", secret: false, source: "environment", folderId: "env-1", id: "e-1" },
  apiToken: { value: "tok_live_4f9a", secret: true, source: "environment", folderId: "env-1", id: "e-2" },
  "page.size": { value: "", secret: false, source: "folder", folderId: "folder-1", id: "f-1" },
};

const JSON_BODY = `{
  "user": "{{userId}}",
  "token": "{{apiToken}}",
  "callback": "{{baseUrl}}/hooks",
  "missing": "{{notDefined}}",
  "size": 20,
  "active": true,
  "note": null
}`;

const SCRIPT = `// Runs before the request is sent
pm.request.headers.add({ key: "X-Time", value: String(Date.now()) });
pm.environment.set("started", true);
`;

const GRAPHQL = `query User($id: ID!) {
  user(id: $id) {
    name # shown in the header
    posts(first: 10) { title }
  }
}`;

function Sample({ label, children, className = styles.frame }: { label: string; children: ReactNode; className?: string }) {
  return (
    <div className={styles.sample}>
      <span className={styles.label}>{label}</span>
      <div className={className} data-sample={label}>
        {children}
      </div>
    </div>
  );
}

export function Section() {
  const [json, setJson] = useState(JSON_BODY);
  const [script, setScript] = useState(SCRIPT);
  const [query, setQuery] = useState(GRAPHQL);
  const [validBody, setValidBody] = useState('{"name": "{{userId}}", "tags": ["a", "b"]}');
  const [invalidBody, setInvalidBody] = useState('{\n  "id": {{userId}},\n}');
  const [cursor, setCursor] = useState("1:1");
  const [created, setCreated] = useState<string[]>([]);

  return (
    <div className={styles.grid}>
      <Sample label="JSON with variables">
        <CodeEditor
          value={json}
          onChange={setJson}
          language="json"
          variables={VARIABLES}
          activeCollectionId="folder-1"
          onVariableCreate={(collectionId, name) => setCreated((list) => [...list, `${collectionId}:${name}`])}
          onCursor={(line, column) => setCursor(`${line}:${column}`)}
          placeholder="Type a JSON body"
        />
      </Sample>
      <Sample label="Pre-request script">
        <CodeEditor value={script} onChange={setScript} language={scriptLanguage("pre")} placeholder="pm.environment.set(...)" />
      </Sample>
      <Sample label="GraphQL query">
        <CodeEditor value={query} onChange={setQuery} language="graphql" variables={VARIABLES} />
      </Sample>
      <Sample label="Empty, plain text">
        <CodeEditor value="" onChange={() => {}} placeholder="Nothing here yet" />
      </Sample>
      <Sample label="JSON Body, valid" className={styles.panel}>
        <JsonBodyEditor value={validBody} onChange={setValidBody} availableVariables={VARIABLES} onVariableCreate={() => {}} />
      </Sample>
      <Sample label="JSON Body, invalid" className={styles.panel}>
        <JsonBodyEditor value={invalidBody} onChange={setInvalidBody} availableVariables={VARIABLES} />
      </Sample>
      <p className={styles.readout} data-testid="code-editor-readout">
        Cursor {cursor} · created {created.join(", ") || "none"}
      </p>
    </div>
  );
}
