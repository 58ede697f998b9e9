// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { replayFailure, replayResult } from "../../model/replay";
import { ReplayLine, ReplayResultView } from "./ReplayView";

afterEach(cleanup);

describe("the replay's result in the inspector", () => {
  it("shows the status, time and a way back to the captured response", async () => {
    const onToggle = vi.fn();
    render(<ReplayLine result={replayResult({ status: 404, statusText: "Not Found", time: 12 })} showingReplay onToggle={onToggle} />);
    expect(screen.getByText("Replay Result")).toBeTruthy();
    expect(screen.getByText("404").className).toMatch(/failure/);
    expect(screen.getByText("12ms")).toBeTruthy();
    await userEvent.click(screen.getByTitle("Show original response"));
    expect(onToggle).toHaveBeenCalledOnce();
  });

  it("offers the replay again while the captured response shows", () => {
    render(<ReplayLine result={replayResult({ status: 200 })} showingReplay={false} onToggle={() => {}} />);
    expect(screen.getByText("Response")).toBeTruthy();
    expect(screen.getByTitle("Show replay result").textContent).toBe("replay");
  });

  it("leaves out a status of 0 and a time of 0", () => {
    const { container } = render(<ReplayLine result={replayFailure("refused")} showingReplay onToggle={() => {}} />);
    expect(container.textContent).toBe("Replay ResultErrororiginal");
  });

  it("shows a failure's error alone", () => {
    render(<ReplayResultView result={replayFailure(new Error("connection refused"))} />);
    expect(screen.getByRole("alert").textContent).toBe("connection refused");
    expect(screen.queryByText("Response Headers")).toBeNull();
  });

  it("shows status, headers and body of an answer", () => {
    const { container } = render(
      <ReplayResultView result={replayResult({ status: 201, statusText: "Created", time: 8, size: 11, headers: { "Content-Type": "text/plain", "x-a": "1" }, body: "hello there" })} />,
    );
    expect(container.textContent).toContain("201 Created · 8 ms · 11 B");
    expect(screen.getByText("x-a")).toBeTruthy();
    expect(container.textContent).toContain("hello there");
  });
});
