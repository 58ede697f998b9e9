// @vitest-environment jsdom
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import type { ReactElement } from "react";
import userEvent from "@testing-library/user-event";
import { LARGE_BODY_CHARS, type ResponseRecord, type StreamEvent, type TestResult } from "@/features/sending";
import { TooltipProvider } from "@/ui";
import { giveListsALayout, jsonRecord, responseRecord, shownCode, streamEvent } from "../testing";
import { useViewerChoices } from "../state/viewerChoices";
import { ResponseViewer, type ResponseViewerProps } from "./ResponseViewer";
import { stubLayoutForCodeMirror } from "@/features/code-editor/testing";
import { DISPLAY_LIMIT } from "../model/codeLimits";

stubLayoutForCodeMirror();

beforeAll(giveListsALayout);
afterEach(() => {
  cleanup();
  useViewerChoices.setState({ tab: "body", bodyMode: "pretty" });
});

const draw = (ui: ReactElement) => render(ui, { wrapper: TooltipProvider });
const props = (fields: Partial<ResponseViewerProps>): ResponseViewerProps => ({ response: null, testResults: [], streamEvents: [], loading: false, ...fields });
const show = (fields: Partial<ResponseViewerProps>) => draw(<ResponseViewer {...props(fields)} />);
const tab = (name: RegExp) => screen.getByRole("tab", { name });
/** A tab's label and count, whatever separates them. */
const tabText = (element: Element) => element.textContent!.replace(/\s+/g, "");
const tabTexts = () => screen.getAllByRole("tab").map(tabText);
const selectedTab = () => {
  const selected = screen.queryAllByRole("tab").find((each) => each.getAttribute("aria-selected") === "true");
  return selected && tabText(selected);
};

describe("what the response pane shows", () => {
  it.each([
    ["loading with events: the live list", { loading: true, streamEvents: [streamEvent(1)], response: jsonRecord({}) }, ["1 evento", "recebendo…"]],
    ["loading without events", { loading: true, response: jsonRecord({}) }, ["Sending request…"]],
    ["no response", {}, ["No response", "Send a request to view its response here.", "⌘↵"]],
  ])("%s", (_case, fields, texts) => {
    show(fields);
    for (const text of texts) expect(screen.getByText(text, { exact: false })).toBeTruthy();
    expect(screen.queryByRole("tablist")).toBeNull();
  });

  it("a 404 with a JSON body shows a red 404, the Explain error button and the coloured body", () => {
    const { container } = show({ response: jsonRecord({ error: "Not Found" }, { status: 404, statusText: "Not Found", time: 31, size: 20 }) });
    const status = container.querySelector("[data-tone]")!;
    expect(status.getAttribute("data-tone")).toBe("danger");
    expect(status.textContent).toBe("404Not Found");
    expect(screen.getByTitle("Response time").textContent).toBe("31ms");
    expect(screen.getByTitle("Response size").textContent).toBe("20 B");
    const explain = screen.getByRole("button", { name: /Explain error/ }) as HTMLButtonElement;
    expect(explain.disabled).toBe(false);
    expect(shownCode()).toBe('{\n  "error": "Not Found"\n}');
    expect([...document.querySelectorAll("[data-code-block] span")].map((span) => span.textContent)).toEqual(['"error"', '"Not Found"']);
  });

  it.each([
    [200, false],
    [302, false],
    [399, false],
    [400, true],
    [500, true],
  ])("status %i offers Explain error: %s", (status, offered) => {
    show({ response: jsonRecord({}, { status }) });
    expect(screen.queryByRole("button", { name: /Explain error/ }) !== null).toBe(offered);
  });

  it("a cancelled request shows ERR, Cancelled and the banner, without the CORS hint", () => {
    const { container } = show({ response: responseRecord({ status: 0, statusText: "Cancelled", error: "Request was cancelled by user" }) });
    expect(container.querySelector("[data-tone]")!.textContent).toBe("ERRCancelled");
    const banner = screen.getByRole("alert");
    expect(banner.textContent).toContain("Request failed");
    expect(banner.textContent).toContain("Request was cancelled by user");
    expect(banner.textContent).not.toContain("CORS proxy");
  });

  it("an error mentioning the network adds the CORS proxy hint", () => {
    show({ response: responseRecord({ status: 0, statusText: "Error", error: "NetworkError when attempting to fetch" }) });
    expect(screen.getByRole("alert").textContent).toContain("Try enabling the CORS proxy (shield icon) in the request bar.");
  });
});

describe("the tabs", () => {
  const failing: TestResult[] = [
    { name: "status is 200", passed: false, error: "expected 404 to equal 200" },
    { name: "has body", passed: true },
  ];

  it("count headers, cookies, tests and events, and leave out Events without events", () => {
    const response = responseRecord({
      headers: { "content-type": "text/plain", "x-one": "1" },
      setCookies: [
        { url: "http://127.0.0.1/", value: "a=1; Path=/" },
        { url: "http://127.0.0.1/", value: "b=2; HttpOnly" },
      ],
    });
    const { rerender } = draw(<ResponseViewer {...props({ response, testResults: failing })} />);
    expect(tabTexts()).toEqual(["Body", "Headers2", "Cookies2", "Tests2"]);
    expect(tab(/Tests/).querySelector("[data-tone]")?.getAttribute("data-tone")).toBe("danger");

    rerender(<ResponseViewer {...props({ response: responseRecord(), testResults: [{ name: "ok", passed: true }], streamEvents: [streamEvent(1), streamEvent(2)] })} />);
    expect(tabTexts()).toEqual(["Body", "Headers", "Cookies", "Tests1", "Events2"]);
    expect(tab(/Tests/).querySelector("[data-tone]")).toBeNull();
  });

  it("show the cookies with their attributes, and the note when there are none", async () => {
    const user = userEvent.setup();
    const response = responseRecord({ setCookies: [{ url: "http://127.0.0.1/", value: "session=abc=d; Path=/; HttpOnly" }, { url: "http://127.0.0.1/", value: "theme=dark" }] });
    const { rerender } = draw(<ResponseViewer {...props({ response })} />);
    await user.click(tab(/Cookies/));
    const rows = screen.getAllByRole("row").map((row) => [...row.querySelectorAll("th,td")].map((cell) => cell.textContent));
    expect(rows).toEqual([
      ["Name", "Value", "Attributes"],
      ["session", "abc=d", "Path=/;  HttpOnly"],
      ["theme", "dark", ""],
    ]);
    rerender(<ResponseViewer {...props({ response: responseRecord() })} />);
    expect(screen.getByText("No cookies found")).toBeTruthy();
    expect(screen.getByText('Note: Standard browser security often hides "Set-Cookie" headers unless proxied.')).toBeTruthy();
  });

  it("list the headers in the order received and the tests with their errors", async () => {
    const user = userEvent.setup();
    show({ response: responseRecord({ headers: { "z-last": "1", "a-first": "2" } }), testResults: failing });
    await user.click(tab(/Headers/));
    expect(screen.getAllByRole("row").map((row) => row.textContent)).toEqual(["z-last1", "a-first2"]);
    await user.click(tab(/Tests/));
    expect(screen.getByText("1 passed")).toBeTruthy();
    expect(screen.getByText("1 failed")).toBeTruthy();
    expect(screen.getAllByRole("listitem").map((row) => [row.getAttribute("data-passed"), row.textContent])).toEqual([
      ["false", "status is 200expected 404 to equal 200"],
      ["true", "has body"],
    ]);
  });

  it("say so when no tests ran", async () => {
    const user = userEvent.setup();
    show({ response: responseRecord(), testResults: null });
    await user.click(tab(/Tests/));
    expect(screen.getByText("No tests ran")).toBeTruthy();
    expect(screen.queryByText(/passed/)).toBeNull();
  });
});

describe("the selected tab across new responses", () => {
  const events: StreamEvent[] = [streamEvent(1), streamEvent(2)];
  type Step = { response: ResponseRecord | null; streamEvents?: StreamEvent[]; loading?: boolean; click?: RegExp; expected: string };

  it.each<[string, Step[]]>([
    [
      "a stream opens on Events once it completes, the next plain response on Body",
      [
        { response: null, loading: true, streamEvents: events, expected: "" },
        { response: responseRecord(), streamEvents: events, expected: "Events2" },
        { response: null, loading: true, expected: "" },
        { response: responseRecord(), expected: "Body" },
      ],
    ],
    [
      "a tab the user chose stays for plain responses",
      [
        { response: responseRecord(), click: /Headers/, expected: "Headers" },
        { response: responseRecord({ status: 201 }), expected: "Headers" },
        { response: responseRecord({ status: 202 }), streamEvents: events, expected: "Events2" },
      ],
    ],
  ])("%s", async (_case, steps) => {
    const user = userEvent.setup();
    const { rerender } = draw(<ResponseViewer {...props({})} />);
    for (const step of steps) {
      rerender(<ResponseViewer {...props({ response: step.response, streamEvents: step.streamEvents ?? [], loading: step.loading ?? false })} />);
      if (step.click) await user.click(tab(step.click));
      expect(selectedTab() ?? "").toBe(step.expected);
    }
  });

  it("keeps a chosen tab when the record is re-rendered unchanged, and the body mode across responses", async () => {
    const user = userEvent.setup();
    const response = responseRecord({ body: "raw text" });
    const { rerender } = draw(<ResponseViewer {...props({ response, streamEvents: events })} />);
    expect(selectedTab()).toBe("Events2");
    await user.click(tab(/Body/));
    await user.click(screen.getByRole("radio", { name: "Raw" }));
    rerender(<ResponseViewer {...props({ response, streamEvents: events })} />);
    expect(selectedTab()).toBe("Body");
    rerender(<ResponseViewer {...props({ response: responseRecord({ body: "next" }) })} />);
    expect(screen.getByRole("radio", { name: "Raw" }).getAttribute("aria-checked")).toBe("true");
    expect(shownCode()).toBe("next");
  });
});

describe("the choices across request tabs", () => {
  it("a viewer mounted for another request tab keeps the chosen tab and body mode, and opens a stream on Events", async () => {
    const user = userEvent.setup();
    const first = draw(<ResponseViewer {...props({ response: responseRecord({ body: "first" }) })} />);
    await user.click(screen.getByRole("radio", { name: "Raw" }));
    await user.click(tab(/Headers/));
    first.unmount();

    const second = draw(<ResponseViewer {...props({ response: responseRecord({ body: "second" }) })} />);
    expect(selectedTab()).toBe("Headers");
    await user.click(tab(/Body/));
    expect(screen.getByRole("radio", { name: "Raw" }).getAttribute("aria-checked")).toBe("true");
    second.unmount();

    draw(<ResponseViewer {...props({ response: responseRecord(), streamEvents: [streamEvent(1)] })} />);
    expect(selectedTab()).toBe("Events1");
  });

  it("a viewer without a response leaves the choice alone", () => {
    draw(<ResponseViewer {...props({ response: responseRecord(), streamEvents: [streamEvent(1)] })} />).unmount();
    draw(<ResponseViewer {...props({ response: null })} />).unmount();
    expect(useViewerChoices.getState().tab).toBe("events");
  });
});

describe("the body modes", () => {
  const html = '<h1>Hi</h1><script>parent.document.title = "taken"</script>';

  it("preview HTML in a frame that may run scripts and nothing more", async () => {
    const user = userEvent.setup();
    const { container } = show({ response: responseRecord({ headers: { "content-type": "text/html" }, body: html }) });
    expect(screen.getByText("HTML")).toBeTruthy();
    await user.click(screen.getByRole("radio", { name: "Preview" }));
    const frame = container.querySelector("iframe")!;
    expect(frame.getAttribute("title")).toBe("Preview");
    expect(frame.getAttribute("sandbox")).toBe("allow-scripts");
    expect(frame.getAttribute("srcdoc")).toBe(html);
    expect(frame.hasAttribute("src")).toBe(false);
  });

  it("show the raw body as text with wrapping on", async () => {
    const user = userEvent.setup();
    show({ response: jsonRecord({ a: 1 }) });
    await user.click(screen.getByRole("radio", { name: "Raw" }));
    expect(screen.getByText("TEXT")).toBeTruthy();
    expect(shownCode()).toBe('{"a":1}');
    expect(screen.getByRole("button", { name: "Toggle Word Wrap" }).getAttribute("aria-pressed")).toBe("true");
  });

  it.each(["Pretty", "Preview"])("show an image response as a picture from its URL in %s", async (mode) => {
    const user = userEvent.setup();
    const { container } = show({ response: responseRecord({ headers: { "content-type": "image/png" }, url: "http://127.0.0.1:9/logo.png", body: "\u0089PNG" }) });
    await user.click(screen.getByRole("radio", { name: mode }));
    const image = screen.getByRole("img", { name: "Response Content" }) as HTMLImageElement;
    expect(image.src).toBe("http://127.0.0.1:9/logo.png");
    expect(container.querySelector("iframe")).toBeNull();
  });
});

describe("a large JSON body", () => {
  const large = { items: "x".repeat(LARGE_BODY_CHARS), id: 7 };
  // Its parsed value is never read: reading it would hold the page.
  const record = () => {
    const response = jsonRecord(large);
    Object.defineProperty(response, "data", { get: () => expect.unreachable("the data of a large body was read") });
    return response;
  };

  it("shows the status at once and the Pretty text once re-indented away from the page's thread", async () => {
    show({ response: record() });
    expect(screen.getByTitle("Response time").textContent).toBe("12ms");
    expect(screen.getByRole("status", { name: "Formatting the body" })).toBeTruthy();
    await vi.waitFor(() => expect(shownCode()).toBe(`{\n  "items": "${large.items}",\n  "id": 7\n}`.slice(0, DISPLAY_LIMIT)));
    expect(screen.getByRole("note").textContent).toMatch(/^Large response \(1\.0 MB\)\. Syntax highlighting is off\.$/);
  });

  it("past what the view shows keeps only the part shown, and copies the whole re-indented text", async () => {
    const copied: string[] = [];
    Object.defineProperty(navigator, "clipboard", { configurable: true, value: { writeText: async (text: string) => void copied.push(text) } });
    const past = { items: "z".repeat(DISPLAY_LIMIT), id: 8 };
    const pretty = `{\n  "items": "${past.items}",\n  "id": 8\n}`;
    show({ response: jsonRecord(past) });
    await vi.waitFor(() => expect(shownCode()).toBe(pretty.slice(0, DISPLAY_LIMIT)));
    expect(screen.getByRole("note").textContent).toMatch(/Showing the first 3 MB/);
    expect(screen.getByText(`${(pretty.length / 1024).toFixed(2)} KB`)).toBeTruthy();
    // Not through userEvent, which puts a clipboard of its own in place.
    fireEvent.click(screen.getByRole("button", { name: "Copy to Clipboard" }));
    await vi.waitFor(() => expect(copied).toHaveLength(1));
    expect(copied[0] === pretty).toBe(true);
  });

  it("that does not parse shows as text", async () => {
    const body = `{"cut": "${"y".repeat(LARGE_BODY_CHARS)}`;
    show({ response: responseRecord({ headers: { "content-type": "application/json" }, body, isJson: true }) });
    await vi.waitFor(() => expect(shownCode()).toBe(body));
    expect(screen.getByText("TEXT")).toBeTruthy();
  });
});

describe("the download", () => {
  it.each([
    ["a JSON body", { "content-type": "application/json" }, "json"],
    ["an HTML body", { "content-type": "text/html" }, "html"],
    ["an image", { "content-type": "image/png" }, "txt"],
    ["an XML body", { "content-type": "text/xml" }, "txt"],
  ])("saves %s as plain text named by its kind", async (_case, headers, extension) => {
    const saved: { name: string; blob: Blob }[] = [];
    const blobs = new Map<string, Blob>();
    URL.createObjectURL = (blob: Blob) => {
      const url = `blob:test/${blobs.size}`;
      blobs.set(url, blob as Blob);
      return url;
    };
    URL.revokeObjectURL = () => {};
    const click = vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      saved.push({ name: this.download, blob: blobs.get(this.href)! });
    });
    vi.spyOn(Date, "now").mockReturnValue(1_700_000_000_123);
    show({ response: responseRecord({ headers, body: "the whole body" }) });
    await userEvent.setup().click(screen.getByRole("button", { name: "Download response" }));
    expect(saved.map((file) => file.name)).toEqual([`response-1700000000123.${extension}`]);
    expect(saved[0].blob.type).toBe("text/plain");
    expect(await saved[0].blob.text()).toBe("the whole body");
    click.mockRestore();
    vi.restoreAllMocks();
  });
});

describe("hostile content", () => {
  const HOSTILE = '<img src=x onerror=alert(1)><script>alert(2)</script>';

  it.each([
    ["an HTML body", responseRecord({ headers: { "content-type": "text/html" }, body: HOSTILE })],
    ["an XML body", responseRecord({ headers: { "content-type": "application/xml" }, body: HOSTILE })],
    ["a JSON body", jsonRecord({ [HOSTILE]: HOSTILE })],
    ["a body that claims JSON", responseRecord({ headers: { "content-type": "application/json" }, isJson: true, body: HOSTILE })],
    ["a text body", responseRecord({ body: HOSTILE })],
  ])("%s is drawn as text in Pretty and Raw", async (_case, response) => {
    const user = userEvent.setup();
    const { container } = show({ response });
    for (const mode of ["Pretty", "Raw"]) {
      await user.click(screen.getByRole("radio", { name: mode }));
      expect(container.querySelectorAll("img, script")).toHaveLength(0);
      expect(shownCode()).toContain(HOSTILE);
    }
  });

  it("headers, cookies, test names, errors and events stay text", async () => {
    const user = userEvent.setup();
    const { container } = show({
      response: responseRecord({ status: 0, error: HOSTILE, headers: { "x-evil": HOSTILE }, setCookies: [{ url: "http://127.0.0.1/", value: `c=${HOSTILE}` }] }),
      testResults: [{ name: HOSTILE, passed: false, error: HOSTILE }],
      streamEvents: [streamEvent(1, { data: HOSTILE, event: HOSTILE, id: HOSTILE })],
    });
    for (const name of [/Headers/, /Cookies/, /Tests/, /Events/]) {
      await user.click(tab(name));
      expect(container.querySelectorAll("img, script")).toHaveLength(0);
      expect(within(screen.getByRole("tabpanel")).getAllByText(HOSTILE, { exact: false }).length).toBeGreaterThan(0);
    }
    expect(screen.getByRole("alert").textContent).toContain(HOSTILE);
  });
});
