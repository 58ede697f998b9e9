import type { MockServer } from "./records";

/** The lowest port from 3000 up that no configured server uses (other programs are not asked). */
export function freePort(servers: readonly Pick<MockServer, "port">[]): number {
  const used = new Set(servers.map((server) => server.port));
  let port = 3000;
  while (used.has(port)) port += 1;
  return port;
}
