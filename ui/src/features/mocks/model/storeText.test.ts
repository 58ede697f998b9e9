import { describe, expect, it } from "vitest";
import { copyServer } from "./copies";
import { importServer } from "./importFile";
import { newHeader, newRule } from "./records";
import { sampleServer } from "./starters";
import { exportFileName, exportText, parseStoreText, storeText } from "./storeText";

const ids = (value: unknown): string[] => JSON.stringify(value).match(/"id":"[^"]+"/g) ?? [];

describe("store text", () => {
  it("is written without indentation and read back as the same servers", () => {
    const servers = [sampleServer([])];
    const text = storeText(servers);
    expect(text.startsWith('{"version":1,"servers":[{')).toBe(true);
    expect(text).not.toContain("\n  ");
    expect(parseStoreText(text)).toEqual(servers);
  });

  it("completes missing fields but keeps a route without responses without any", () => {
    const [server] = parseStoreText('{"servers":[{"id":"s1","name":"Old","chaos":{"errorRate":50},"routes":[{"id":"r1","path":"/a"}]}]}');
    expect(server).toMatchObject({ id: "s1", name: "Old", port: 3000, cors: true, autoStart: false, chaos: { enabled: false, errorRate: 50, errorStatus: 500, jitterMs: 0 } });
    expect(server!.routes[0]).toMatchObject({ id: "r1", path: "/a", method: "GET", kind: "http", responses: [] });
  });

  it.each([
    ["missing servers", "{}", []],
    ["null chaos", '{"servers":[{"id":"s","chaos":null}]}', [{ chaos: { enabled: false, errorRate: 10 } }]],
    ["a response missing fields", '{"servers":[{"routes":[{"responses":[{"status":404}]}]}]}', [{ routes: [{ responses: [{ status: 404, templating: true, fault: "none", rules: [] }] }] }]],
  ])("reads %s", (_, text, expected) => {
    expect(parseStoreText(text)).toMatchObject(expected);
  });

  it.each([
    ["text that is not JSON", "{not json", /JSON/],
    ["a list instead of an object", "[]", /not a JSON object/],
    ["servers that is not a list", '{"servers":{"a":1}}', /"servers" is not a list/],
    ["routes that is not a list", '{"servers":[{"routes":"x"}]}', /"routes" is not a list/],
  ])("refuses %s", (_, text, message) => {
    expect(() => parseStoreText(text)).toThrow(message);
  });
});

describe("export", () => {
  it("writes the own format, indented, and imports back as the same server with new ids and the same port", () => {
    const server = { ...sampleServer([]), port: 4123, headers: [newHeader("X-Env", "mock")] };
    server.routes[0]!.responses[0]!.rules.push(newRule({ key: "x-token" }));
    const text = exportText(server);
    expect(JSON.parse(text)).toMatchObject({ kind: "quorvelin-mock-server", version: 1, server: { name: "Sample API" } });
    expect(text).toContain('\n  "server": {');

    const first = importServer(text, [server]);
    const second = importServer(text, [server, first]);
    const withoutIds = (value: unknown) => JSON.stringify(value).replace(/"id":"[^"]+"/g, '"id":""');
    expect(withoutIds(first)).toBe(withoutIds(server));
    expect(first.port).toBe(4123);
    expect(second.port).toBe(4123);
    expect(first.id).not.toBe(second.id);
    // Servers, routes, responses and rules get new ids; header records keep theirs.
    const keptIds = ids(first).filter((id) => ids(server).includes(id));
    expect(keptIds).toEqual([`"id":"${server.headers[0]!.id}"`]);
  });

  it.each([
    ["Café API", "Caf_API.mock.json"],
    ["my-api v2", "my-api_v2.mock.json"],
    ["a//b  c", "a_b_c.mock.json"],
    ["", "mock.mock.json"],
    ["snake_case", "snake_case.mock.json"],
  ])("names the file of %j %j", (name, file) => {
    expect(exportFileName(name)).toBe(file);
  });
});

describe("copies", () => {
  it("give a deep copy: editing the copy leaves the original alone", () => {
    const original = sampleServer([]);
    const copy = copyServer(original);
    copy.routes[0]!.responses[0]!.body = "changed";
    expect(original.routes[0]!.responses[0]!.body).not.toBe("changed");
    expect(copy.routes.map((route) => route.id)).not.toEqual(original.routes.map((route) => route.id));
  });
});
