import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { frameGatherer, GATHER_MS } from "./frameGatherer";

describe("frameGatherer", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function gatherer() {
    const posted: number[][] = [];
    return { posted, frames: frameGatherer<number>((batch) => posted.push(batch)) };
  }

  it("hands on a frame that comes alone at once", () => {
    const { posted, frames } = gatherer();
    frames.push(1);
    expect(posted).toEqual([[1]]);
    vi.advanceTimersByTime(GATHER_MS * 3);
    frames.push(2);
    expect(posted).toEqual([[1], [2]]);
  });

  it("gathers a flood into one message per window, in arrival order, and ends the windows when it stops", () => {
    const { posted, frames } = gatherer();
    for (let n = 1; n <= 3; n++) frames.push(n);
    expect(posted).toEqual([[1]]);
    vi.advanceTimersByTime(GATHER_MS);
    expect(posted).toEqual([[1], [2, 3]]);
    frames.push(4);
    frames.push(5);
    vi.advanceTimersByTime(GATHER_MS);
    expect(posted).toEqual([[1], [2, 3], [4, 5]]);
    // A quiet window closes the gathering: the next frame goes at once again.
    vi.advanceTimersByTime(GATHER_MS);
    frames.push(6);
    expect(posted.at(-1)).toEqual([6]);
    expect(posted.flat()).toEqual([1, 2, 3, 4, 5, 6]);
  });

  it("flush hands on what waits before what must come after it, and nothing twice", () => {
    const { posted, frames } = gatherer();
    frames.push(1);
    frames.push(2);
    frames.flush();
    expect(posted).toEqual([[1], [2]]);
    frames.flush();
    vi.advanceTimersByTime(GATHER_MS * 2);
    expect(posted.flat()).toEqual([1, 2]);
  });
});
