// A small W3C WebDriver client: the few commands the window tests use, spoken to
// WebKitWebDriver over HTTP on the loopback.

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

export interface ElementRef {
  [ELEMENT]: string;
}

export class WebDriverError extends Error {}

async function call(base: string, method: string, path: string, body?: unknown): Promise<unknown> {
  const response = await fetch(`${base}${path}`, {
    method,
    // A command the window never answers fails the test instead of holding it.
    signal: AbortSignal.timeout(60_000),
    headers: body === undefined ? undefined : { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = (await response.json()) as { value: unknown };
  if (!response.ok) {
    const value = answer.value as { error?: string; message?: string };
    throw new WebDriverError(`${method} ${path}: ${value.error ?? response.status} ${value.message ?? ""}`.trim());
  }
  return answer.value;
}

export class WebDriverSession {
  private constructor(
    private readonly base: string,
    readonly id: string,
  ) {}

  /** Opens a session on the driver at `base` ("http://127.0.0.1:PORT"). */
  static async create(base: string, capabilities: Record<string, unknown>): Promise<WebDriverSession> {
    const value = (await call(base, "POST", "/session", { capabilities: { alwaysMatch: capabilities } })) as { sessionId: string };
    return new WebDriverSession(base, value.sessionId);
  }

  private send(method: string, path: string, body?: unknown): Promise<unknown> {
    return call(this.base, method, `/session/${this.id}${path}`, body);
  }

  /** Runs `script` (a function body) in the page with `args` as `arguments`; DOM nodes come back as references. */
  execute<T = unknown>(script: string, ...args: unknown[]): Promise<T> {
    return this.send("POST", "/execute/sync", { script, args }) as Promise<T>;
  }

  /** As execute, for a body that ends by calling `arguments[arguments.length - 1](value)`. */
  executeAsync<T = unknown>(script: string, ...args: unknown[]): Promise<T> {
    return this.send("POST", "/execute/async", { script, args }) as Promise<T>;
  }

  /** A real pointer click at the element's centre, as a user's. */
  async click(element: ElementRef): Promise<void> {
    await this.send("POST", `/element/${element[ELEMENT]}/click`, {});
  }

  /** Keys typed into the element, after it is focused. */
  async type(element: ElementRef, text: string): Promise<void> {
    await this.send("POST", `/element/${element[ELEMENT]}/value`, { text });
  }

  /** A right click at the element's centre (its context menu). */
  async contextClick(element: ElementRef): Promise<void> {
    await this.send("POST", "/actions", {
      actions: [
        {
          type: "pointer",
          id: "mouse",
          parameters: { pointerType: "mouse" },
          actions: [
            { type: "pointerMove", origin: element, x: 0, y: 0 },
            { type: "pointerDown", button: 2 },
            { type: "pointerUp", button: 2 },
          ],
        },
      ],
    });
  }

  async screenshot(): Promise<Buffer> {
    return Buffer.from((await this.send("GET", "/screenshot")) as string, "base64");
  }

  async url(): Promise<string> {
    return (await this.send("GET", "/url")) as string;
  }

  async delete(): Promise<void> {
    await this.send("DELETE", "");
  }
}

export function isElement(value: unknown): value is ElementRef {
  return typeof value === "object" && value !== null && ELEMENT in value;
}
