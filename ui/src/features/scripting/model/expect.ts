// `pm.expect(value)`: a small assertion chain with fixed failure messages.

const CHAIN_WORDS = new Set(["to", "be", "have", "an", "and", "which", "it", "is", "at", "that"]);

const json = (value: unknown): string => {
  try {
    return String(JSON.stringify(value));
  } catch {
    return String(value);
  }
};
const plain = (value: unknown): string => {
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
};

type Check = (value: unknown, argument: unknown) => { holds: boolean; positive: string; negated: string };

const CHECKS: Record<string, Check> = {
  equal: (v, x) => ({ holds: v === x, positive: `Expected ${json(v)} to equal ${json(x)}`, negated: `Expected not to equal ${json(x)}` }),
  eql: (v, x) => ({
    holds: json(v) === json(x),
    positive: `Expected deep equal: ${json(v)} vs ${json(x)}`,
    negated: `Expected deep equal to fail: ${json(v)} vs ${json(x)}`,
  }),
  include: (v, x) => ({
    holds: (typeof v === "string" && v.includes(x as string)) || (Array.isArray(v) && v.includes(x)),
    positive: `Expected ${json(v)} to include ${json(x)}`,
    negated: `Expected not to include ${json(x)}`,
  }),
  a: (v, type) => ({
    holds: typeof v === type,
    positive: `Expected type ${plain(type)}, got ${typeof v}`,
    negated: `Expected type not to be ${plain(type)}`,
  }),
  ok: (v) => ({ holds: Boolean(v), positive: `Expected ${json(v)} to be truthy`, negated: `Expected ${json(v)} to be falsy` }),
  above: (v, n) => ({
    holds: typeof v === "number" && v > (n as number),
    positive: `Expected ${plain(v)} to be above ${plain(n)}`,
    negated: `Expected ${plain(v)} not to be above ${plain(n)}`,
  }),
  below: (v, n) => ({
    holds: typeof v === "number" && v < (n as number),
    positive: `Expected ${plain(v)} to be below ${plain(n)}`,
    negated: `Expected ${plain(v)} not to be below ${plain(n)}`,
  }),
  status: (v, code) => ({
    holds: v === code,
    positive: `Expected status ${plain(code)}, got ${plain(v)}`,
    negated: `Expected status not to be ${plain(code)}`,
  }),
};

export function expectChain(value: unknown): unknown {
  let negated = false;
  const chain: unknown = new Proxy(Object.create(null) as object, {
    get(_target, word) {
      if (typeof word !== "string") return undefined;
      if (CHAIN_WORDS.has(word)) return chain;
      if (word === "not") {
        negated = !negated;
        return chain;
      }
      const check = Object.prototype.hasOwnProperty.call(CHECKS, word) ? CHECKS[word] : undefined;
      if (!check) return undefined;
      return (argument?: unknown) => {
        const wasNegated = negated;
        negated = false;
        const { holds, positive, negated: negatedMessage } = check(value, argument);
        if (wasNegated ? holds : !holds) throw new Error(wasNegated ? negatedMessage : positive);
        return chain;
      };
    },
  });
  return chain;
}
