import { describe, expect, it } from "vitest";
import { LOCKED_NAMES, lockDown } from "./lockdown";

function scopeWith(extra: (proto: object, scope: Record<string, unknown>) => void = () => {}) {
  const proto: Record<string, unknown> = {};
  for (const name of LOCKED_NAMES) Object.defineProperty(proto, name, { value: () => name, configurable: true, writable: true });
  const navigatorProto = {};
  Object.defineProperty(navigatorProto, "storage", { get: () => ({ getDirectory() {} }), configurable: true });
  const scope = Object.create(proto) as Record<string, unknown>;
  scope.navigator = Object.create(navigatorProto);
  scope.fetch = () => "own fetch";
  extra(proto, scope);
  return scope;
}

describe("lock-down", () => {
  it("removes the names from the scope and its prototypes, and the storage manager", () => {
    const scope = scopeWith();
    expect(lockDown(scope)).toBeNull();
    for (const name of LOCKED_NAMES) expect(scope[name]).toBeUndefined();
    expect((scope.navigator as Record<string, unknown>).storage).toBeUndefined();
    expect(() => (scope.fetch = () => "again")).toThrow(TypeError);
    expect(scope.fetch).toBeUndefined();
  });

  it("names what stays reachable, in list order", () => {
    const scope = scopeWith((proto) => {
      Object.defineProperty(proto, "caches", { get: () => ({}), configurable: false });
      Object.defineProperty(proto, "WebSocket", { value: function WebSocket() {}, configurable: false, writable: false });
    });
    expect(lockDown(scope)).toBe("Script sandbox lockdown incomplete: WebSocket, caches");
  });
});
