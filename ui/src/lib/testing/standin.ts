// Starts the cloud stand-in in-process and steers it.
import { startCloudStandin, type CloudStandin } from "../../../../tests/cloud_standin/server.mjs";

export type { CloudStandin };
export { startCloudStandin };

export async function control(standin: CloudStandin, path: string, body?: unknown): Promise<unknown> {
  const response = await fetch(`${standin.origin}/__control/${path}`, {
    method: body === undefined && path === "requests" ? "GET" : "POST",
    headers: { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  return text === "" ? null : JSON.parse(text);
}
