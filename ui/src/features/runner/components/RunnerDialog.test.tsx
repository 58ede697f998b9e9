// @vitest-environment jsdom
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { RunResult } from "@/features/sending";
import { request } from "@/features/variables/testing";
import type { CollectionNode, FolderNode, HttpRequest } from "@/features/workspace";
import { TooltipProvider } from "@/ui";
import type { Pipeline } from "../model/runFolder";
import { RunnerDialog, type RunnerDialogProps } from "./RunnerDialog";

afterEach(cleanup);

const req = (name: string, path = `/${name}`): CollectionNode => ({ id: name, type: "request", name, request: request({ name, url: `http://127.0.0.1${path}` }) });
const folder = (children: CollectionNode[]): FolderNode => ({ id: "f", type: "folder", name: "Smoke", children, isOpen: true });

function answer(held: HttpRequest, status: number, extra: Partial<RunResult> = {}): RunResult {
  return {
    response: { url: held.url, status, statusText: "", time: 7, size: 0, headers: {}, body: "", data: "", rawBody: "", isJson: false, setCookies: [] },
    testResults: [],
    scriptLogs: [],
    variableChanges: {},
    unresolvedVariables: [],
    ...extra,
  };
}

function open(folderNode: FolderNode, pipeline: Pipeline, extra: Partial<RunnerDialogProps> = {}) {
  const props: RunnerDialogProps = { folder: folderNode, cookieJar: [], resolveVariables: () => ({}), onStepComplete: vi.fn(), onClose: vi.fn(), pipeline: () => pipeline, track: vi.fn(), ...extra };
  render(
    <TooltipProvider>
      <RunnerDialog {...props} />
    </TooltipProvider>,
  );
  return props;
}

describe("the runner dialog", () => {
  it("a folder without saved requests lists nothing and cannot be run", () => {
    open(folder([{ id: "d", type: "doc", name: "Notes", docContent: "" }, { ...folder([]), id: "e", name: "Empty" }]), vi.fn());
    expect(screen.getByText("Esta pasta não tem requests salvos.")).toBeTruthy();
    expect(screen.getByText("0 requests")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Rodar" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("runs, shows each row's figures, opens failed rows, hands each step over and records the usage event", async () => {
    const user = userEvent.setup();
    const pipeline: Pipeline = async (held) =>
      held.name === "b"
        ? answer(held, 200, { testResults: [{ name: "is fine", passed: false, error: "expected 1 to be 2" }], unresolvedVariables: ["host"] })
        : answer(held, 404);
    const props = open(folder([req("a"), req("b")]), pipeline);
    expect(screen.getByText("2 requests")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Rodar" }));
    await screen.findByRole("button", { name: "Rodar de novo" });
    const rows = within(screen.getByRole("list", { name: "Requests" })).getAllByRole("listitem");
    expect(rows[0].textContent).toContain("404");
    expect(within(rows[0]).getByRole("button").getAttribute("aria-expanded")).toBe("false");
    expect(rows[1].textContent).toContain("0/1 testes");
    expect(rows[1].textContent).toContain("expected 1 to be 2");
    expect(rows[1].textContent).toContain("Variável não resolvida: {{host}}");
    expect(screen.getByRole("status").textContent).toMatch(/^2\/20\/1 testes passaram1 request com falha\d+ ms$/);
    expect(props.onStepComplete).toHaveBeenCalledTimes(2);
    expect(props.track).toHaveBeenCalledWith("collection_run", { requests: 2, failed: 1, stopped: false });
    await user.click(within(rows[0]).getByRole("button"));
    expect(rows[0].textContent).toContain("Sem testes neste request.");
  });

  it("while running it cannot close and Parar ends the run after the request under way", async () => {
    const user = userEvent.setup();
    let release: () => void = () => {};
    const calls: string[] = [];
    const pipeline: Pipeline = (held) =>
      new Promise((resolve) => {
        calls.push(held.name);
        release = () => resolve(answer(held, 200));
      });
    const props = open(folder([req("a"), req("b"), req("c")]), pipeline);
    await user.click(screen.getByRole("button", { name: "Rodar" }));
    const close = screen.getByRole("button", { name: "Fechar" }) as HTMLButtonElement;
    expect(close.disabled).toBe(true);
    expect(close.title).toBe("Pare a execução antes de fechar");
    await user.keyboard("{Escape}");
    expect(props.onClose).not.toHaveBeenCalled();
    await user.click(screen.getByRole("button", { name: "Parar" }));
    release();
    await screen.findByText("Interrompido antes do fim");
    expect(calls).toEqual(["a"]);
    expect(screen.getByRole("status").textContent).toContain("1/3");
    await user.click(screen.getByRole("button", { name: "Fechar" }));
    expect(props.onClose).toHaveBeenCalledTimes(1);
  });

  it("a throwing step ends as a failed row, never stuck running", async () => {
    const user = userEvent.setup();
    open(folder([req("a")]), async () => {
      throw new Error("bridge gone");
    });
    await user.click(screen.getByRole("button", { name: "Rodar" }));
    await waitFor(() => expect(screen.getByRole("list", { name: "Requests" }).textContent).toContain("bridge gone"));
    expect(screen.getByText("ERR")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Fechar" }) as HTMLButtonElement).disabled).toBe(false);
  });
});
