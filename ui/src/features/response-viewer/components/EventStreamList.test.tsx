// @vitest-environment jsdom
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import type { StreamEvent } from "@/features/sending";
import { giveListsALayout, streamEvent } from "../testing";
import { EventStreamList } from "./EventStreamList";

beforeAll(giveListsALayout);
afterEach(cleanup);

const rows = () => [...document.querySelectorAll("[data-event-row]")];
const metaOf = (row: Element) => [...row.firstElementChild!.children].map((part) => part.textContent);

describe("the event list", () => {
  it.each([
    [[], false, "0 eventos", false],
    [[streamEvent(1)], true, "1 evento", true],
    [[streamEvent(1), streamEvent(2)], false, "2 eventos", false],
  ] as [StreamEvent[], boolean, string, boolean][])("heads %j events (live %s) with %s", (events, live, count, receiving) => {
    render(<EventStreamList events={events} live={live} />);
    expect(screen.getByText(count)).toBeTruthy();
    expect(screen.queryByText("recebendo…") !== null).toBe(receiving);
  });

  it.each([
    ["a plain message", streamEvent(3, { at: 120 }), ["#3", "+120ms"]],
    ["a typed event", streamEvent(4, { at: 0, event: "update" }), ["#4", "+0ms", "update"]],
    ["an event with an id", streamEvent(5, { at: 7, id: "abc" }), ["#5", "+7ms", "id abc"]],
    ["a typed event with an id", streamEvent(6, { at: 9, event: "ping", id: "9" }), ["#6", "+9ms", "ping", "id 9"]],
  ])("writes the row of %s", (_case, event, meta) => {
    render(<EventStreamList events={[event]} live={false} />);
    expect(metaOf(rows()[0])).toEqual(meta);
    expect(rows()[0].querySelector("pre")!.textContent).toBe(event.data);
  });

  it("keeps every event in order", () => {
    render(<EventStreamList events={[1, 2, 3].map((seq) => streamEvent(seq))} live={false} />);
    expect(rows().map((row) => row.getAttribute("data-event-row"))).toEqual(["1", "2", "3"]);
  });

  it("draws only the rows in view of a long stream", () => {
    render(<EventStreamList events={Array.from({ length: 5000 }, (_, index) => streamEvent(index + 1))} live={false} />);
    expect(screen.getByText("5000 eventos")).toBeTruthy();
    expect(rows().length).toBeGreaterThan(0);
    expect(rows().length).toBeLessThan(100);
  });

  it.each([
    ["JSON data re-indented", '{"a":1,"b":[2]}', '{\n  "a": 1,\n  "b": [\n    2\n  ]\n}'],
    ["other data unchanged", "line one\nline two\nline three", "line one\nline two\nline three"],
  ])("a click expands a row with %s, a second click folds it", (_case, data, expanded) => {
    render(<EventStreamList events={[streamEvent(1, { data })]} live={false} />);
    const row = rows()[0];
    fireEvent.click(row);
    expect(row.getAttribute("aria-expanded")).toBe("true");
    expect(row.querySelector("pre")!.textContent).toBe(expanded);
    fireEvent.click(row);
    expect(row.getAttribute("aria-expanded")).toBe("false");
    expect(row.querySelector("pre")!.textContent).toBe(data);
  });

  it("an expanded row of one send does not open the same number of the next", () => {
    const { rerender } = render(<EventStreamList events={[streamEvent(1, { data: '{"a":1}' })]} live={false} />);
    fireEvent.click(rows()[0]);
    rerender(<EventStreamList events={[streamEvent(1, { data: '{"b":2}' })]} live={false} />);
    expect(rows()[0].getAttribute("aria-expanded")).toBe("false");
  });
});
