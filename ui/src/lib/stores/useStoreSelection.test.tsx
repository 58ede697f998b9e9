// @vitest-environment jsdom
import { act, render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { createStore } from "zustand/vanilla";
import { useStoreSelection } from "./useStoreSelection";

interface State {
  items: { id: string; name: string; body: string }[];
}

const names = (state: State) => state.items.map((item) => item.name);
const sameList = (a: string[], b: string[]) => a.length === b.length && a.every((name, i) => name === b[i]);

describe("useStoreSelection", () => {
  it("renders again only when the selected part changes, however often the store does", () => {
    const store = createStore<State>(() => ({ items: [{ id: "a", name: "One", body: "" }] }));
    const seen: string[][] = [];
    function Names() {
      const value = useStoreSelection(store, names, sameList);
      seen.push(value);
      return <p>{value.join(",")}</p>;
    }
    const { container } = render(<Names />);
    // A change outside the selection (a body typed into) renders nothing.
    for (const body of ["h", "he", "hey"]) act(() => store.setState({ items: [{ id: "a", name: "One", body }] }));
    expect(seen).toHaveLength(1);
    act(() => store.setState({ items: [{ id: "a", name: "Two", body: "hey" }] }));
    expect(seen).toHaveLength(2);
    expect(container.textContent).toBe("Two");
    // Equal selections keep one value, so what is memoised on it stays.
    act(() => store.setState({ items: [{ id: "a", name: "Two", body: "" }] }));
    expect(seen).toHaveLength(2);
  });
});
