// The request editor over sample requests: the template, a request with every tab marked, a
// GraphQL request, and one being sent. Each keeps its edits, so every tab can be tried.
import { useState } from "react";
import { RequestEditor, type RequestEditorProps } from "@/features/request-editor";
import type { VariableScopeMap } from "@/features/variables";
import { newRequestTemplate, type CookieRecord, type HttpRequest } from "@/features/workspace";
import styles from "./request-editor.module.css";

export const title = "Request editor";

const VARIABLES: VariableScopeMap = {
  baseUrl: { value: "http://127.0.0.1:8080", folderId: "global", id: "v1", source: "global", secret: false },
  token: { value: "s3cr3t", folderId: "env-1", id: "v2", source: "environment", secret: true },
  userId: { value: "42", folderId: "folder-1", id: "v3", source: "folder", secret: false },
};

const JAR: CookieRecord[] = [
  { id: "c1", domain: "127.0.0.1", path: "/", name: "session", value: "abc123", secure: false, httpOnly: true },
];

const row = (id: string, key: string, value: string, enabled = true) => ({ id, key, value, enabled, type: "text" });

const EVERY_MARKER: HttpRequest = {
  ...newRequestTemplate(),
  id: "sample-marked",
  method: "POST",
  url: "{{baseUrl}}/users/{userId}/orders?status=open&limit=20",
  params: [row("p1", "status", "open"), row("p2", "limit", "20"), row("p3", "debug", "1", false)],
  pathVariables: [row("pv1", "userId", "{{userId}}")],
  headers: [row("h1", "Accept", "application/json"), row("h2", "X-Trace", "{{traceId}}"), row("h3", "X-Old", "1", false)],
  auth: { type: "bearer", bearerToken: "{{token}}" },
  bodyContent: JSON.stringify({ item: "pen", quantity: 2 }, null, 2),
  preRequestScript: 'pm.request.headers.add({ key: "X-Time", value: Date.now().toString() });',
  postRequestScript: 'pm.test("created", () => pm.expect(pm.response.status).to.equal(201));',
  certificate: { path: "/home/me/client.p12", password: "" },
  timeout: 5000,
  maxRedirects: 5,
};

const GRAPHQL: HttpRequest = {
  ...newRequestTemplate(),
  id: "sample-graphql",
  method: "POST",
  url: "http://127.0.0.1:8080/graphql",
  bodyType: "graphql",
  bodyContent: "query User($id: ID!) {\n  user(id: $id) {\n    name\n  }\n}",
  graphqlVariables: '{\n  "id": "{{userId}}"\n}',
};

function Sample({ label, start, ...props }: { label: string; start: HttpRequest } & Partial<RequestEditorProps>) {
  const [request, setRequest] = useState(start);
  const [jar, setJar] = useState(JAR);
  return (
    <div className={styles.sample} data-sample={start.id}>
      <span className={styles.label}>{label}</span>
      <div className={styles.frame}>
        <RequestEditor
          request={request}
          onRequestChange={setRequest}
          onSend={() => {}}
          onSave={() => {}}
          loading={false}
          cookieJar={jar}
          onCookieJarChange={setJar}
          availableVariables={VARIABLES}
          onVariableChange={() => {}}
          onVariableCreate={() => {}}
          activeCollectionId="folder-1"
          {...props}
        />
      </div>
    </div>
  );
}

export function Section() {
  return (
    <div className={styles.samples}>
      <Sample label="New request (template)" start={{ ...newRequestTemplate(), id: "sample-template" }} />
      <Sample label="Every tab marked: params, path variable, auth, body, scripts, certificate" start={EVERY_MARKER} />
      <Sample label="GraphQL body" start={GRAPHQL} />
      <Sample label="Sending, with a cancel action" start={{ ...newRequestTemplate(), id: "sample-loading" }} loading onCancel={() => {}} />
      <Sample label="Sending, without a cancel action" start={{ ...newRequestTemplate(), id: "sample-busy" }} loading />
      <Sample label="WebSocket URL" start={{ ...newRequestTemplate(), id: "sample-ws", url: "ws://127.0.0.1:8080/live" }} />
    </div>
  );
}
