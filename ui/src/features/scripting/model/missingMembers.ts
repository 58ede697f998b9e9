// The `pm` object as scripts see it: reading a member it does not offer fails with that member's
// name. Scripts written for other tools (pm.response.to.be.ok, pm.info) then fail their test with
// "pm.response.to.be is not available", not with an engine error about undefined.

// Read by the engine and by JSON on any object (awaiting, writing as text); these stay quietly absent.
const QUIET = new Set(["then", "toJSON"]);

export const missingMemberMessage = (path: string) => `${path} is not available`;

/** The object behind a proxy that names every member missing from it or from the objects and functions it holds. */
export function namingMissingMembers<T extends object>(root: T, rootName = "pm"): T {
  const made = new Map<string, { target: object; proxy: object }>();
  const guard = (target: object, path: string): object => {
    const known = made.get(path);
    if (known?.target === target) return known.proxy;
    const proxy = new Proxy(target, {
      get(object, member, receiver) {
        if (typeof member === "symbol" || Reflect.has(object, member)) {
          const value: unknown = Reflect.get(object, member, receiver);
          const nested = typeof member === "string" && value !== null && (typeof value === "object" || typeof value === "function");
          return nested ? guard(value, `${path}.${member}`) : value;
        }
        if (QUIET.has(member)) return undefined;
        throw new TypeError(missingMemberMessage(`${path}.${member}`));
      },
    });
    made.set(path, { target, proxy });
    return proxy;
  };
  return guard(root, rootName) as T;
}
