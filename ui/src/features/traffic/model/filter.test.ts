import { describe, expect, it } from "vitest";
import { DEFAULT_FILTER, clearedFilter, filterSessions, isNarrowing, parseStoredFilter, type TrafficFilter } from "./filter";
import { summary } from "./testSessions";

const sessions = [
  summary({ id: "get-api", method: "GET", host: "api.example.test", path: "/users?page=2", url: "http://api.example.test/users?page=2", status: 200 }),
  summary({ id: "post-404", method: "POST", host: "shop.test", path: "/cart", url: "http://shop.test/cart", status: 404, contentType: "text/html; charset=utf-8" }),
  summary({ id: "tunnel", method: "CONNECT", host: "secure.test", path: "/", url: "secure.test:443", protocol: "HTTPS", status: 200, statusText: "Connection Established", contentType: null }),
  summary({ id: "in-flight", method: "DELETE", host: "cdn.test", path: "/asset", url: "http://cdn.test/asset", status: null, statusText: null }),
  summary({ id: "redirect", method: "GET", host: "old.test", path: "/moved", url: "http://old.test/moved", status: 301, contentType: "image/png" }),
  summary({ id: "aborted", method: "PUT", host: "slow.test", path: "/upload", url: "http://slow.test/upload", status: null, statusText: "Aborted" }),
];

const listed = (fields: Partial<TrafficFilter>) => filterSessions(sessions, { ...DEFAULT_FILTER, ...fields }).map((s) => s.id);

describe("the traffic filter", () => {
  it.each<[string, Partial<TrafficFilter>, string[]]>([
    ["the default hides tunnels only", {}, ["get-api", "post-404", "in-flight", "redirect", "aborted"]],
    ["CONNECT shown", { hideConnect: false }, ["get-api", "post-404", "tunnel", "in-flight", "redirect", "aborted"]],
    ["words are alternatives over host, path, URL and status", { search: "api 404" }, ["get-api", "post-404"]],
    ["words match in any case, the query included", { search: "PAGE=2" }, ["get-api"]],
    ["a word matches the method in lower case", { search: "delete" }, ["in-flight"]],
    ["a word matches the content type", { search: "image/png" }, ["redirect"]],
    ["white space alone restricts nothing", { search: "   \t " }, ["get-api", "post-404", "in-flight", "redirect", "aborted"]],
    ["a word found nowhere lists nothing", { search: "nowhere" }, []],
    ["methods", { methods: ["GET", "PUT"] }, ["get-api", "redirect", "aborted"]],
    ["status groups leave out sessions in flight and aborted", { statusGroups: ["2"] }, ["get-api"]],
    ["several status groups", { statusGroups: ["3", "4"] }, ["post-404", "redirect"]],
    ["methods and groups together", { methods: ["GET"], statusGroups: ["3"] }, ["redirect"]],
    ["a tunnel is still hidden when its method is chosen", { methods: ["CONNECT"] }, []],
    ["the tunnel's status counts once shown", { hideConnect: false, statusGroups: ["2"] }, ["get-api", "tunnel"]],
    ["switched off, nothing is hidden", { enabled: false, methods: ["POST"], statusGroups: ["5"], search: "zzz" }, sessions.map((s) => s.id)],
  ])("%s", (_name, fields, expected) => {
    expect(listed(fields)).toEqual(expected);
  });

  it("lists an in-flight session under a status group once its answer arrives", () => {
    const pending = summary({ status: null });
    const filter = { ...DEFAULT_FILTER, statusGroups: ["2" as const] };
    expect(filterSessions([pending], filter)).toHaveLength(0);
    expect(filterSessions([{ ...pending, status: 204 }], filter)).toHaveLength(1);
  });

  it.each<[string, Partial<TrafficFilter>, boolean]>([
    ["the default (tunnels hidden)", {}, true],
    ["nothing chosen, tunnels shown", { hideConnect: false }, false],
    ["a search", { hideConnect: false, search: "x" }, true],
    ["a method", { hideConnect: false, methods: ["GET"] }, true],
    ["a group", { hideConnect: false, statusGroups: ["5"] }, true],
    ["switched off", { enabled: false, methods: ["GET"] }, false],
  ])("narrows: %s", (_name, fields, expected) => {
    expect(isNarrowing({ ...DEFAULT_FILTER, ...fields })).toBe(expected);
  });

  it("clear empties the choices, shows tunnels and keeps the switch", () => {
    const filter: TrafficFilter = { enabled: true, search: "a", methods: ["GET"], statusGroups: ["2"], hideConnect: true };
    expect(clearedFilter(filter)).toEqual({ enabled: true, search: "", methods: [], statusGroups: [], hideConnect: false });
    expect(isNarrowing(clearedFilter(filter))).toBe(false);
  });
});

describe("the stored filter", () => {
  it.each<[string, string | null, TrafficFilter]>([
    ["nothing stored", null, DEFAULT_FILTER],
    ["text that does not parse", "{not json", DEFAULT_FILTER],
    ["a value that is no object", "[1,2]", DEFAULT_FILTER],
    ["missing fields take the default", '{"search":"api"}', { ...DEFAULT_FILTER, search: "api" }],
    [
      "every field",
      '{"enabled":false,"search":"x","methods":["POST"],"statusGroups":["4","5"],"hideConnect":false}',
      { enabled: false, search: "x", methods: ["POST"], statusGroups: ["4", "5"], hideConnect: false },
    ],
    ["fields of the wrong kind take the default", '{"methods":"GET","enabled":"yes","statusGroups":[4]}', DEFAULT_FILTER],
    ["unknown status groups are dropped", '{"statusGroups":["2","9"]}', { ...DEFAULT_FILTER, statusGroups: ["2"] }],
  ])("%s", (_name, text, expected) => {
    expect(parseStoredFilter(text)).toEqual(expected);
  });
});
