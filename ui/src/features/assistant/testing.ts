// Test support: one local server answering in the three providers' shapes, and an assistant
// over in-memory stores that reaches it.
import { createServer, type IncomingMessage } from "node:http";
import type { AddressInfo } from "node:net";
import { memorySecrets, memoryStorage } from "@/lib/testing/memoryStores";
import { Assistant } from "./api/assistant";
import { fetchTransport } from "./api/transport";

export interface ReceivedCall {
  method: string;
  url: string;
  headers: IncomingMessage["headers"];
  body: string;
}

export interface StandinAnswer {
  status: number;
  /** JSON, or a text sent as it is. */
  body: unknown;
}

/** The answers when no test set its own: two models each, a fenced script from Gemini, "resposta" from a chat. */
function defaultAnswer(url: string): StandinAnswer {
  if (url === "/api/v1/models" || url === "/models") return { status: 200, body: { data: [{ id: "z/m" }, { id: "a/m" }] } };
  if (url.startsWith("/v1beta/models?"))
    return { status: 200, body: { models: [{ name: "models/gemini-b", supportedGenerationMethods: ["generateContent"] }] } };
  if (url.endsWith(":generateContent"))
    return { status: 200, body: { candidates: [{ content: { parts: [{ text: "```javascript\npm.test('ok', () => {});\n```" }] } }] } };
  if (url.endsWith("/chat/completions")) return { status: 200, body: { choices: [{ message: { content: "resposta" } }] } };
  return { status: 404, body: { error: { message: "no route" } } };
}

export async function startProviderStandin() {
  const received: ReceivedCall[] = [];
  const queued: StandinAnswer[] = [];
  const server = createServer((request, response) => {
    let body = "";
    request.on("data", (chunk: Buffer) => (body += chunk.toString()));
    request.on("end", () => {
      const url = request.url ?? "";
      received.push({ method: request.method ?? "", url, headers: request.headers, body });
      const answer = queued.shift() ?? defaultAnswer(url);
      response.writeHead(answer.status, { "content-type": "application/json" });
      response.end(typeof answer.body === "string" ? answer.body : JSON.stringify(answer.body));
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  return {
    received,
    /** The next call gets this answer instead of the default one. */
    answerNext: (answer: StandinAnswer) => queued.push(answer),
    reset: () => {
      received.length = 0;
      queued.length = 0;
    },
    /** A fresh assistant with empty stores, reaching this server for every provider. */
    assistant() {
      const storage = memoryStorage();
      const secrets = memorySecrets();
      const assistant = new Assistant({
        transport: fetchTransport,
        storage,
        secrets,
        baseUrl: async (provider) => (provider.id === "gemini" ? `${origin}/v1beta` : origin),
      });
      return { assistant, storage, secrets };
    },
    close: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
}
