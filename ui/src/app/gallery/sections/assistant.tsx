// The assistant's screens over canned provider answers (nothing leaves the page): a panel without
// a key, one with a key and a model list, and "Explain error" with its insight. Open the key button,
// the cards and the question box to see the other views.
import { useMemo, useState } from "react";
import { AiInsight, Assistant, AssistantPanel, ExplainErrorButton, useErrorExplanation } from "@/features/assistant";
import type { ResponseRecord } from "@/features/sending";
import { newRequestTemplate, type HttpRequest } from "@/features/workspace";
import styles from "./assistant.module.css";

export const title = "Assistant";

const SCRIPT = [
  "pm.test('Status is 200', () => {",
  "  pm.expect(pm.response.status).to.equal(200);",
  "});",
  "pm.test('Body has an id', () => {",
  "  pm.expect(pm.response.json().id).to.a('number');",
  "});",
].join("\n");
const EXPLANATION = "O caminho /users/99 não existe neste servidor. Confira a base URL e o id enviado; um id de outro ambiente costuma dar 404.";

/** Answers in each provider's shape, by path, without any network. */
async function cannedTransport(call: { url: string; body?: string }) {
  const path = call.url.replace(/^https?:\/\/[^/]+/, "");
  const models = Array.from({ length: 130 }, (_, index) => `vendor/model-${String(index).padStart(3, "0")}`);
  if (path.includes("/models?")) return { status: 200, body: JSON.stringify({ models: models.map((name) => ({ name: `models/${name}`, supportedGenerationMethods: ["generateContent"] })) }) };
  if (path.endsWith("/models")) return { status: 200, body: JSON.stringify({ data: models.map((id) => ({ id })) }) };
  const answer = call.body?.includes("API testing assistant") ? `\`\`\`javascript\n${SCRIPT}\n\`\`\`` : EXPLANATION;
  if (path.endsWith(":generateContent")) return { status: 200, body: JSON.stringify({ candidates: [{ content: { parts: [{ text: answer }] } }] }) };
  return { status: 200, body: JSON.stringify({ choices: [{ message: { content: EXPLANATION } }] }) };
}

function memoryStores(keys: Record<string, string>) {
  const local = new Map<string, string>();
  const secrets = new Map(Object.entries(keys));
  const storage = { getItem: (k: string) => local.get(k) ?? null, setItem: (k: string, v: string) => void local.set(k, v), removeItem: (k: string) => void local.delete(k) };
  const secretStore = {
    get: async (k: string) => secrets.get(k) ?? null,
    set: async (k: string, v: string) => void secrets.set(k, v),
    delete: async (k: string) => void secrets.delete(k),
  };
  const assistant = new Assistant({ transport: cannedTransport, storage, secrets: secretStore, baseUrl: async (p) => p.publicBase });
  return { assistant, storage, secrets: secretStore };
}

const REQUEST: HttpRequest = {
  ...newRequestTemplate(),
  id: "assistant-sample",
  url: "https://api.example.test/users/42?access_token=abc123",
  headers: [{ id: "h1", key: "Authorization", value: "Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln", enabled: true }],
};
const OK = {
  status: 200, statusText: "OK", time: 42, size: 38, headers: { "content-type": "application/json" },
  body: '{"id":42,"name":"Ana"}', rawBody: '{"id":42,"name":"Ana"}', isJson: true, error: null, url: REQUEST.url, data: null,
} as ResponseRecord;

function PanelSample({ label, keys }: { label: string; keys: Record<string, string> }) {
  const stores = useMemo(() => memoryStores(keys), [keys]);
  const [request, setRequest] = useState(REQUEST);
  return (
    <div className={styles.sample}>
      <span className={styles.label}>{label}</span>
      <div className={styles.frame}>
        <AssistantPanel
          request={request}
          response={OK}
          variables={{}}
          reservedNames={[]}
          onRequestChange={setRequest}
          onCreateVariable={() => undefined}
          onShowPostScript={() => undefined}
          stores={stores}
        />
      </div>
    </div>
  );
}

const NO_KEYS = {};
const GEMINI_KEY = { quorvelin_ai_key_gemini: "AIza-gallery" };

function ExplainSample() {
  const stores = useMemo(() => memoryStores(GEMINI_KEY), []);
  const explanation = useErrorExplanation(stores.assistant);
  return (
    <div className={styles.sample}>
      <span className={styles.label}>Explain error (press it)</span>
      <div className={styles.explainFrame}>
        <div className={styles.bar}>
          <span className={styles.status}>404 Not Found</span>
          <span className={styles.spacer} />
          <ExplainErrorButton explanation={explanation} status={404} body='{"error":"Not Found"}' />
        </div>
        <AiInsight explanation={explanation} />
      </div>
    </div>
  );
}

export function Section() {
  return (
    <div className={styles.samples}>
      <PanelSample label="No key yet" keys={NO_KEYS} />
      <PanelSample label="Gemini key stored (130 models to list)" keys={GEMINI_KEY} />
      <ExplainSample />
    </div>
  );
}
