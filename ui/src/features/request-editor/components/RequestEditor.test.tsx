// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { newRequestTemplate, type CookieRecord, type HttpRequest } from "@/features/workspace";
import { RowRenderProbe, TooltipProvider } from "@/ui";
import { RequestEditor } from "./RequestEditor";
import type { RequestEditorProps } from "./editorProps";

afterEach(cleanup);

// jsdom lays nothing out; the code editor measures text ranges, so give them empty boxes.
if (!Range.prototype.getClientRects) {
  Range.prototype.getClientRects = () => [] as unknown as DOMRectList;
  Range.prototype.getBoundingClientRect = () => new DOMRect();
}

function setup(start: Partial<HttpRequest> = {}, props: Partial<RequestEditorProps> = {}, rowRendered?: (id: string) => void) {
  const requests: HttpRequest[] = [];
  const jars: CookieRecord[][] = [];
  const onSend = vi.fn();
  function Host() {
    const [request, setRequest] = useState<HttpRequest>({ ...newRequestTemplate(), url: "https://api.test/items", ...start });
    const [jar, setJar] = useState<CookieRecord[]>([]);
    return (
      <TooltipProvider>
        <RequestEditor
          request={request}
          onRequestChange={(next) => {
            requests.push(next);
            setRequest(next);
          }}
          onSend={onSend}
          onSave={() => {}}
          loading={false}
          cookieJar={jar}
          onCookieJarChange={(next) => {
            jars.push(next);
            setJar(next);
          }}
          {...props}
        />
      </TooltipProvider>
    );
  }
  render(
    <RowRenderProbe.Provider value={rowRendered ? (id) => rowRendered(id) : null}>
      <Host />
    </RowRenderProbe.Provider>,
  );
  return { requests, jars, onSend, last: () => requests.at(-1)!, user: userEvent.setup() };
}

const tab = (name: string) => screen.getByRole("tab", { name: new RegExp(`^${name}`) });
const urlField = () => screen.getByLabelText("Request URL") as HTMLInputElement;

function paste(text: string) {
  const data = { getData: (kind: string) => (kind === "text" ? text : "") };
  return fireEvent.paste(urlField(), { clipboardData: data });
}

describe("tab strip", () => {
  it("shows the eight tabs with Params selected and the template's markers", () => {
    setup();
    expect(screen.getAllByRole("tab").map((t) => t.textContent?.replace(/\d+$/, ""))).toEqual([
      "Params", "Auth", "Headers", "Body", "Scripts", "Config", "Cert", "AI",
    ]);
    expect(tab("Params").getAttribute("aria-selected")).toBe("true");
    expect(tab("Params").textContent).toBe("Params");
    // Two own headers and seven auto-generated ones for a GET to a URL that parses.
    expect(tab("Headers").textContent).toBe("Headers9");
    expect(within(tab("Body")).getByRole("img", { name: "Body active" })).toBeTruthy();
    expect(within(tab("Auth")).queryByRole("img")).toBeNull();
  });

  it.each<[string, Partial<HttpRequest>, string, string]>([
    ["auth", { auth: { type: "bearer", bearerToken: "t" } }, "Auth", "Auth active"],
    ["scripts", { postRequestScript: "pm.test('x', () => {})" }, "Scripts", "Scripts active"],
    ["certificate", { certificate: { path: "/id.p12", password: "" } }, "Cert", "Certificate active"],
  ])("marks the %s tab", (_name, fields, name, label) => {
    setup(fields);
    expect(within(tab(name)).getByRole("img", { name: label })).toBeTruthy();
  });

  it("typing a query into the URL counts on the Params tab and fills its table", async () => {
    const { user, last } = setup();
    await user.type(urlField(), "?page=2&q=a");
    expect(tab("Params").textContent).toBe("Params2");
    expect(last().params.map((p) => [p.key, p.value])).toEqual([["page", "2"], ["q", "a"]]);
  });

  it("rebuilds path variables when shown with a URL whose names lack rows", () => {
    const { last } = setup({ url: "https://api.test/users/{id}", pathVariables: [] });
    expect(last().pathVariables?.map((r) => r.key)).toEqual(["id"]);
    expect(screen.getByRole("table", { name: "Path Variables" })).toBeTruthy();
  });
});

describe("cURL paste into the URL field", () => {
  it("turns the command into the request, fills the params, stores its cookies and shows the Body tab", () => {
    const { last, jars } = setup({ id: "tab-7", name: "Kept" });
    const event = paste(
      `curl 'https://api.test/search?q=pen&page=2' -H 'Content-Type: application/json' -H 'Cookie: sid=abc; theme=dark' --data-raw '{"a":1}'`,
    );
    expect(event).toBe(false); // the default paste was prevented
    expect(last()).toMatchObject({ id: "tab-7", name: "Kept", method: "POST", url: "https://api.test/search", bodyType: "json", bodyContent: '{"a":1}' });
    expect(last().params.map((p) => [p.key, p.value])).toEqual([["q", "pen"], ["page", "2"]]);
    expect(jars.at(-1)!.map((c) => [c.name, c.value, c.domain])).toEqual([["sid", "abc", "api.test"], ["theme", "dark", "api.test"]]);
    expect(tab("Body").getAttribute("aria-selected")).toBe("true");
    expect(urlField().value).toBe("https://api.test/search");
  });

  it("shows the Headers tab for a command with headers and no body", () => {
    setup();
    paste("curl https://api.test/a -H 'X-Key: 1'");
    expect(tab("Headers").getAttribute("aria-selected")).toBe("true");
  });

  it("lets an ordinary URL paste through untouched", () => {
    const { requests } = setup();
    const event = paste("https://other.test/x");
    expect(event).toBe(true);
    expect(requests).toEqual([]);
    expect(tab("Params").getAttribute("aria-selected")).toBe("true");
  });
});

describe("request bar", () => {
  it("choosing GraphQL on a GET makes the request a POST", async () => {
    const { user, last } = setup();
    await user.click(tab("Body"));
    await user.click(screen.getByRole("radio", { name: "GraphQL" }));
    expect(last()).toMatchObject({ bodyType: "graphql", method: "POST" });
    await act(async () => {});
    expect(screen.getByRole("button", { name: "Method POST" })).toBeTruthy();
  });

  it("shows Cancel while loading with a cancel action, and a disabled Send without one", async () => {
    const onCancel = vi.fn();
    setup({}, { loading: true, onCancel });
    await userEvent.setup().click(screen.getByRole("button", { name: "Cancel" }));
    expect(onCancel).toHaveBeenCalledOnce();
    cleanup();
    setup({}, { loading: true });
    expect((screen.getByRole("button", { name: "Sending" }) as HTMLButtonElement).disabled).toBe(true);
  });
});

describe("panes", () => {
  it("clearing the timeout stores 0, clearing the redirect maximum stores none and shows Unlimited", async () => {
    const { user, last } = setup({ maxRedirects: 5 });
    await user.click(tab("Config"));
    const timeout = screen.getByLabelText("Request Timeout (ms)") as HTMLInputElement;
    expect(timeout.value).toBe("10000");
    await user.clear(timeout);
    expect(last().timeout).toBe(0);
    await user.type(timeout, "2x5");
    expect(last().timeout).toBe(25);

    const maximum = screen.getByLabelText("Maximum number of redirects") as HTMLInputElement;
    await user.clear(maximum);
    expect("maxRedirects" in last() && last().maxRedirects).toBe(undefined);
    expect(maximum.value).toBe("");
    expect(maximum.placeholder).toBe("Unlimited");

    await user.click(screen.getByRole("checkbox", { name: "Automatically follow redirects" }));
    expect(last().followRedirects).toBe(false);
    expect(screen.queryByLabelText("Maximum number of redirects")).toBeNull();
  });

  it("an auth edit keeps the fields of the other types", async () => {
    const { user, last } = setup({ auth: { type: "basic", basicUsername: "ann", basicPassword: "pw", bearerToken: "tok" } });
    await user.click(tab("Auth"));
    expect((screen.getByLabelText("Username") as HTMLInputElement).value).toBe("ann");
    await user.type(screen.getByLabelText("Username"), "e");
    expect(last().auth).toEqual({ type: "basic", basicUsername: "anne", basicPassword: "pw", bearerToken: "tok" });
  });

  // The panes skip the renders of a keystroke in the URL: their edits must still land on the URL as typed.
  it.each<[string, (user: ReturnType<typeof userEvent.setup>) => Promise<void>, Partial<HttpRequest>]>([
    ["a Config check", async (user) => {
      await user.click(tab("Config"));
      await user.type(urlField(), "/7");
      await user.click(screen.getByRole("checkbox", { name: "Automatically follow redirects" }));
    }, { followRedirects: false }],
    ["an Auth field", async (user) => {
      await user.click(tab("Auth"));
      await user.type(urlField(), "/7");
      await user.type(screen.getByLabelText("Username"), "e");
    }, { auth: { type: "basic", basicUsername: "e" } }],
    ["the method", async (user) => {
      await user.type(urlField(), "/7");
      await user.click(screen.getByRole("button", { name: "Method GET" }));
      await user.click(await screen.findByRole("menuitemcheckbox", { name: "PUT" }));
    }, { method: "PUT" }],
  ])("%s edited after typing in the URL keeps what was typed", async (_name, steps, expected) => {
    const { user, last } = setup({ auth: { type: "basic" } });
    await steps(user);
    expect(last()).toMatchObject({ url: "https://api.test/items/7", ...expected });
  });

  it("a keystroke in the URL's query renders only the param row it changes", async () => {
    const rendered: string[] = [];
    const { user } = setup(
      { url: "https://api.test/items?page=1&q=x", params: [{ id: "page", key: "page", value: "1", enabled: true, type: "text" }, { id: "q", key: "q", value: "x", enabled: true, type: "text" }] },
      {},
      (id) => rendered.push(id),
    );
    rendered.length = 0;
    await user.type(urlField(), "y");
    expect(new Set(rendered)).toEqual(new Set(["q"]));
  });

  it("editing a query param rewrites the URL with its placeholder kept", async () => {
    const { user, last } = setup({
      url: "https://api.test/items?token={{token}}",
      params: [{ id: "p1", key: "token", value: "{{token}}", enabled: true, type: "text" }],
    });
    await user.type(screen.getAllByPlaceholderText("Value")[0], " x");
    expect(last().url).toBe("https://api.test/items?token={{token}}%20x");
    expect(urlField().value).toBe("https://api.test/items?token={{token}}%20x");
  });
});

describe("the chosen tab across request tabs", () => {
  /** The workbench's way: a new editor for each request tab, and none for a document tab. */
  function Workbench() {
    const [shown, setShown] = useState<"a" | "b" | "doc">("a");
    const editor = (id: string) => (
      <RequestEditor
        key={id}
        request={{ ...newRequestTemplate(), id }}
        onRequestChange={() => {}}
        onSend={() => {}}
        onSave={() => {}}
        loading={false}
        cookieJar={[]}
      />
    );
    return (
      <TooltipProvider>
        <button onClick={() => setShown("a")}>tab a</button>
        <button onClick={() => setShown("b")}>tab b</button>
        <button onClick={() => setShown("doc")}>doc tab</button>
        {shown === "doc" ? <p>document</p> : editor(shown)}
      </TooltipProvider>
    );
  }

  it("stays when another request tab is shown and returns to Params after a document tab", async () => {
    render(<Workbench />);
    const user = userEvent.setup();
    await user.click(tab("Scripts"));
    await user.click(screen.getByRole("radio", { name: "Post-response" }));

    await user.click(screen.getByRole("button", { name: "tab b" }));
    expect(tab("Scripts").getAttribute("aria-selected")).toBe("true");
    expect(screen.getByRole("radio", { name: "Post-response" }).getAttribute("aria-checked")).toBe("true");

    await user.click(screen.getByRole("button", { name: "doc tab" }));
    await user.click(screen.getByRole("button", { name: "tab a" }));
    expect(tab("Params").getAttribute("aria-selected")).toBe("true");
    await user.click(tab("Scripts"));
    expect(screen.getByRole("radio", { name: "Pre-request" }).getAttribute("aria-checked")).toBe("true");
  });
});

