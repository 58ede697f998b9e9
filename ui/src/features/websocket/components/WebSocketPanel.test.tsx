// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { EventHandler } from "@/lib/bridge/client";
import { createConnectionStore } from "../state/connectionStore";
import { WebSocketPanel } from "./WebSocketPanel";

// jsdom lays nothing out: the log's view gets a height, so its virtualised rows are drawn.
beforeEach(() => {
  Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => 600 });
});
afterEach(() => {
  cleanup();
  delete (HTMLElement.prototype as unknown as Record<string, unknown>).clientHeight;
});

function panelWithStore() {
  const sent: string[] = [];
  let fire: EventHandler | null = null;
  const store = createConnectionStore({
    bridge: {
      async invoke<T>(cmd: string, args: Record<string, unknown>) {
        if (cmd === "ws_send") sent.push(args.message as string);
        return undefined as T;
      },
      async listen<T>(_e: string, h: EventHandler<T>) {
        fire = h as EventHandler;
        return async () => {};
      },
    },
    schedule: (flush) => {
      queueMicrotask(flush);
      return () => {};
    },
  });
  render(<WebSocketPanel connectionId="c" store={store} />);
  const emit = (kind: string, data = "") =>
    act(async () => {
      fire?.({ event: "ws-event", id: 0, payload: { connectionId: "c", kind, data } } as never);
    });
  return { store, sent, emit };
}

describe("the WebSocket panel", () => {
  it("with no connection invites to Connect and keeps the composer shut", () => {
    panelWithStore();
    expect(screen.getByRole("status").textContent).toBe("Desconectado");
    expect(screen.getByText(/Clique em Connect para abrir a conexão/)).toBeTruthy();
    expect(screen.getByRole<HTMLTextAreaElement>("textbox", { name: "Mensagem" }).disabled).toBe(true);
    expect(screen.getByRole("textbox").getAttribute("placeholder")).toBe("Conecte para enviar mensagens");
  });

  it("while connecting the composer stays shut and the log waits", async () => {
    const { store } = panelWithStore();
    await act(() => store.connect("c", "ws://h/", []));
    expect(screen.getByRole("status").textContent).toBe("Conectando…");
    expect(screen.getByText("Nenhuma mensagem ainda.")).toBeTruthy();
    expect(screen.getByRole<HTMLTextAreaElement>("textbox").disabled).toBe(true);
  });

  it("once open, Ctrl+Enter sends the text unchanged and keeps it in the composer", async () => {
    const { store, sent, emit } = panelWithStore();
    await act(() => store.connect("c", "ws://h/", []));
    await emit("open", "101 Switching Protocols");
    const box = screen.getByRole<HTMLTextAreaElement>("textbox");
    expect(box.getAttribute("placeholder")).toBe("Mensagem — Ctrl+Enter envia");
    expect(screen.getByRole<HTMLButtonElement>("button", { name: "Send" }).disabled).toBe(true);
    await userEvent.type(box, "hi  {Enter}{Enter}");
    await userEvent.keyboard("{Control>}{Enter}{/Control}");
    expect(sent).toEqual(["hi  \n\n"]);
    expect(box.value).toBe("hi  \n\n");
  });

  it("a received JSON text shows as received, indented when clicked; the counter counts messages", async () => {
    const { store, emit } = panelWithStore();
    await act(() => store.connect("c", "ws://h/", []));
    await emit("open");
    await emit("message", '{"a":1}');
    await emit("binary", "AAECAw==");
    await emit("close", "1001 going away");
    expect(screen.getByRole("status").textContent).toBe("Encerrado · 2 mensagens");
    const row = screen.getByRole("button", { name: '{"a":1}' });
    await userEvent.click(row);
    expect(row.textContent).toBe('{\n  "a": 1\n}');
    expect(screen.getByText("‹binário · 4 bytes› AAECAw==")).toBeTruthy();
    expect(screen.getByText("1001 going away")).toBeTruthy();
  });

  it("follows the end while the reader is within 24 pixels of it, and stops when they scroll up", async () => {
    // jsdom lays nothing out: the log is 1000 pixels tall in a 200-pixel view.
    const sizes = { scrollHeight: 1000, clientHeight: 200 };
    for (const [name, value] of Object.entries(sizes)) Object.defineProperty(HTMLElement.prototype, name, { configurable: true, get: () => value });
    try {
      const { store, emit } = panelWithStore();
      await act(() => store.connect("c", "ws://h/", []));
      await emit("open");
      const log = screen.getByRole("list", { name: "Log" }).parentElement!;
      expect(log.scrollTop).toBe(1000);

      log.scrollTop = 500;
      fireEvent.scroll(log);
      await emit("message", "while reading");
      expect(log.scrollTop).toBe(500);

      log.scrollTop = 780;
      fireEvent.scroll(log);
      await emit("message", "back at the end");
      expect(log.scrollTop).toBe(1000);
    } finally {
      for (const name of Object.keys(sizes)) delete (HTMLElement.prototype as unknown as Record<string, unknown>)[name];
    }
  });
});
