// @vitest-environment jsdom
import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { TooltipProvider } from "@/ui";
import { fakeUpdateShell, offer } from "../testing";
import { CheckUpdatesButton } from "./CheckUpdatesButton";
import { StartupUpdateDialog } from "./StartupUpdateDialog";
import { UpdateDialog } from "./UpdateDialog";

afterEach(cleanup);

function showDialog(rawJson: Record<string, unknown> = {}, overrides = {}) {
  const fake = fakeUpdateShell();
  const onDismiss = vi.fn();
  render(<UpdateDialog offer={offer({ rawJson, ...overrides })} onDismiss={onDismiss} updater={fake.updater} />);
  return { fake, onDismiss };
}

const updateNow = () => screen.getByRole("button", { name: /Atualizar agora|Baixando/ });

describe("the update dialog", () => {
  it("shows the version, the Portuguese date, the notes with their line breaks, and offers both buttons", () => {
    showDialog();
    expect(screen.getByRole("heading", { name: "Nova atualização disponível" })).toBeTruthy();
    expect(screen.getByText("Quorvelin 1.5.0 · 5 de março de 2026")).toBeTruthy();
    expect(screen.getByText(/Novidades/).textContent).toBe("Novidades\nCorreções");
    expect(screen.queryByText("Obrigatória")).toBeNull();
    expect(screen.getByRole("button", { name: "Agora não" })).toBeTruthy();
  });

  it("leaves out the date and notes when absent", () => {
    showDialog({}, { date: null, body: null });
    expect(screen.getByText("Quorvelin 1.5.0").textContent).toBe("Quorvelin 1.5.0");
  });

  it.each([
    ["Agora não", async (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByRole("button", { name: "Agora não" }))],
    ["Escape", async (user: ReturnType<typeof userEvent.setup>) => user.keyboard("{Escape}")],
  ])("an optional update is dismissed by %s", async (_, dismiss) => {
    const user = userEvent.setup();
    const { onDismiss } = showDialog();
    await dismiss(user);
    expect(onDismiss).toHaveBeenCalledTimes(1);
  });

  it("a mandatory update has the badge, no 'Agora não', and Escape leaves it open", async () => {
    const user = userEvent.setup();
    const { onDismiss } = showDialog({ mandatory: true });
    expect(screen.getByText("Obrigatória")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Agora não" })).toBeNull();
    await user.keyboard("{Escape}");
    expect(onDismiss).not.toHaveBeenCalled();
    expect(screen.getByRole("heading", { name: "Nova atualização disponível" })).toBeTruthy();
  });

  it("shows the progress while downloading, then restarts; nothing can be pressed meanwhile", async () => {
    const user = userEvent.setup();
    const { fake, onDismiss } = showDialog();
    await user.click(updateNow());
    expect(updateNow().textContent).toBe("Baixando...");
    expect((updateNow() as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Agora não" }) as HTMLButtonElement).disabled).toBe(true);
    act(() => {
      fake.emit({ event: "Started", data: { contentLength: null } });
      for (let i = 0; i < 150; i++) fake.emit({ event: "Progress", data: { chunkLength: 10 } });
    });
    expect(screen.getByText("99%")).toBeTruthy();
    expect(screen.getByRole("progressbar").getAttribute("aria-valuenow")).toBe("99");
    await user.keyboard("{Escape}");
    expect(onDismiss).not.toHaveBeenCalled();
    act(() => fake.emit({ event: "Finished" }));
    expect(screen.getByText("100%")).toBeTruthy();
    await act(async () => fake.finishInstall());
    expect(fake.shell.restart).toHaveBeenCalledTimes(1);
  });

  it("a failed install shows the error in the dialog and can be tried again", async () => {
    const user = userEvent.setup();
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { fake } = showDialog();
    await user.click(updateNow());
    await act(async () => fake.finishInstall(new Error("")));
    expect(screen.getByRole("alert").textContent).toBe("Falha ao instalar atualização");
    expect(screen.queryByRole("progressbar")).toBeNull();
    expect((updateNow() as HTMLButtonElement).disabled).toBe(false);
    await user.click(updateNow());
    expect(screen.queryByRole("alert")).toBeNull();
    expect(fake.shell.downloadAndInstall).toHaveBeenCalledTimes(2);
  });

  it("refuses to start while another installation of the program runs", async () => {
    const fake = fakeUpdateShell();
    const silent = fake.updater.installAndRestart(offer());
    render(<UpdateDialog offer={offer()} onDismiss={() => {}} updater={fake.updater} />);
    expect((updateNow() as HTMLButtonElement).disabled).toBe(true);
    await act(async () => fake.finishInstall());
    await silent;
    expect(fake.shell.downloadAndInstall).toHaveBeenCalledTimes(1);
  });
});

describe("the start-up check", () => {
  it.each([
    ["updates are off", false, offer(), false],
    ["the question fails (counts as on)", "fail", offer(), true],
    ["there is no offer", true, null, false],
  ] as const)("when %s the dialog shows: %s", async (_, enabled, found, shown) => {
    const fake = fakeUpdateShell();
    fake.shell.enabled = enabled;
    fake.shell.found = found;
    render(<StartupUpdateDialog updater={fake.updater} />);
    await waitFor(() => expect(fake.shell.updatesEnabled).toHaveBeenCalled());
    await act(async () => {});
    expect(screen.queryByRole("heading", { name: "Nova atualização disponível" }) !== null).toBe(shown);
  });
});

describe("the Check updates button", () => {
  function showButton(enabled: boolean | "fail", found: ReturnType<typeof offer> | null | "fail") {
    const fake = fakeUpdateShell();
    fake.shell.enabled = enabled;
    fake.shell.found = found;
    render(
      <TooltipProvider>
        <CheckUpdatesButton updater={fake.updater} />
      </TooltipProvider>,
    );
    return { fake, button: () => screen.getByRole("button", { name: "Check for updates", hidden: true }) };
  }

  it.each([
    ["Via Microsoft Store", false, null, 4000],
    ["Up to date", true, null, 3000],
    ["Check failed", true, "fail", 4000],
  ] as const)("shows %s, then goes back to idle", async (label, enabled, found, shownMs) => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    vi.spyOn(console, "error").mockImplementation(() => {});
    try {
      const { button } = showButton(enabled, found);
      expect(button().textContent).toBe("Check updates");
      await act(async () => button().click());
      expect(button().textContent).toBe(label);
      await act(async () => vi.advanceTimersByTime(shownMs - 10));
      expect(button().textContent).toBe(label);
      await act(async () => vi.advanceTimersByTime(10));
      expect(button().textContent).toBe("Check updates");
    } finally {
      vi.useRealTimers();
    }
  });

  it("finding an update opens the dialog; dismissing it keeps 'Update available', which opens it again", async () => {
    const user = userEvent.setup();
    const { button } = showButton(true, offer());
    await user.click(button());
    expect(button().textContent).toBe("Update available");
    await user.click(screen.getByRole("button", { name: "Agora não" }));
    expect(screen.queryByRole("heading", { name: "Nova atualização disponível" })).toBeNull();
    await user.click(button());
    expect(screen.getByRole("heading", { name: "Nova atualização disponível" })).toBeTruthy();
  });
});
