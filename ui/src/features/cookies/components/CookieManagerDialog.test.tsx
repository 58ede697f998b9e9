// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { CookieRecord } from "@/features/workspace";
import { TooltipProvider } from "@/ui";
import { CookieManagerDialog } from "./CookieManagerDialog";

afterEach(cleanup);

const cookie = (id: string, domain: string, name: string): CookieRecord => ({ id, domain, path: "/", name, value: "v", secure: false, httpOnly: false });

function Harness({ start, onClose = () => {} }: { start: CookieRecord[]; onClose?: () => void }) {
  const [jar, setJar] = useState(start);
  return (
    <TooltipProvider>
      <output aria-label="jar">{JSON.stringify(jar)}</output>
      <CookieManagerDialog isOpen onClose={onClose} cookies={jar} onUpdateCookies={setJar} />
    </TooltipProvider>
  );
}

const jar = (): CookieRecord[] => JSON.parse(screen.getByLabelText("jar").textContent!);
const group = (domain: string) => screen.getByRole("region", { name: domain });

describe("the cookie manager", () => {
  it("replaces the jar at each keystroke and click, with no Save", async () => {
    const user = userEvent.setup();
    render(<Harness start={[cookie("1", "a.test", "sid")]} />);
    await user.click(within(group("a.test")).getByRole("button", { name: /a\.test/ }));
    await user.type(screen.getByLabelText("Value"), "2");
    expect(jar()[0].value).toBe("v2");
    await user.click(screen.getByRole("checkbox", { name: "Secure" }));
    expect(jar()[0].secure).toBe(true);
    await user.clear(screen.getByPlaceholderText("Session"));
    await user.type(screen.getByPlaceholderText("Session"), "Wed, 01 Jan 2020 00:00:00 GMT");
    expect(jar()[0]).toMatchObject({ expires: "Wed, 01 Jan 2020 00:00:00 GMT", domain: "a.test" });
  });

  it("a filter opens the matching groups, which stay open once it is cleared; one cookie still reads 'cookies)'", async () => {
    const user = userEvent.setup();
    render(<Harness start={[cookie("1", "a.test", "one"), cookie("2", "b.test", "two")]} />);
    expect(screen.queryByDisplayValue("one")).toBeNull();
    await user.type(screen.getByPlaceholderText("Filter domains..."), "A.T");
    expect(screen.queryByRole("region", { name: "b.test" })).toBeNull();
    expect(screen.getByDisplayValue("one")).toBeTruthy();
    await user.clear(screen.getByPlaceholderText("Filter domains..."));
    expect(screen.getByDisplayValue("one")).toBeTruthy();
    expect(screen.queryByDisplayValue("two")).toBeNull();
    expect(within(group("a.test")).getByText("(1 cookies)")).toBeTruthy();
  });

  it("a group opened by the filter can be collapsed while the filter stays; the next keystroke opens it again", async () => {
    const user = userEvent.setup();
    render(<Harness start={[cookie("1", "a.test", "one"), cookie("2", "ab.test", "two")]} />);
    await user.type(screen.getByPlaceholderText("Filter domains..."), "a");
    expect(screen.getByDisplayValue("one")).toBeTruthy();
    await user.click(within(group("a.test")).getByRole("button", { name: /^a\.test/ }));
    expect(screen.queryByDisplayValue("one")).toBeNull();
    expect(screen.getByDisplayValue("two")).toBeTruthy();
    await user.type(screen.getByPlaceholderText("Filter domains..."), ".");
    expect(screen.getByDisplayValue("one")).toBeTruthy();
  });

  it("adds a domain, adds and deletes cookies, deletes a domain and all, without toggling the group", async () => {
    const user = userEvent.setup();
    render(<Harness start={[]} />);
    expect(screen.getByText("No cookies found.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Delete All" })).toBeNull();
    await user.click(screen.getByRole("button", { name: "Add Domain" }));
    await user.keyboard("   {Enter}");
    expect(jar()).toEqual([]);
    expect(screen.queryByText("Domain Name")).toBeNull();
    await user.click(screen.getByRole("button", { name: "Add Domain" }));
    await user.keyboard(" .x.test {Enter}");
    expect(jar()).toMatchObject([{ domain: ".x.test", name: "cookie_name", value: "cookie_value", path: "/", expires: "Session" }]);
    within(group(".x.test")).getByRole("button", { name: "Add Cookie" }).focus();
    await user.keyboard("{Enter}");
    expect(jar().map((c) => c.name)).toEqual(["cookie_name", "NewCookie"]);
    expect(screen.getByDisplayValue("NewCookie")).toBeTruthy();
    await user.click(within(screen.getByRole("group", { name: "Cookie cookie_name" })).getByRole("button", { name: "Delete cookie" }));
    expect(jar().map((c) => c.name)).toEqual(["NewCookie"]);
    await user.click(within(group(".x.test")).getByRole("button", { name: "Delete Domain" }));
    expect(jar()).toEqual([]);
  });

  it("closes only through its close button", async () => {
    const user = userEvent.setup();
    const onClose = vi.fn();
    render(<Harness start={[cookie("1", "a.test", "sid")]} onClose={onClose} />);
    await user.keyboard("{Escape}");
    fireEvent.pointerDown(document.body);
    expect(onClose).not.toHaveBeenCalled();
    await user.click(screen.getByRole("button", { name: "Close" }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("Delete All empties the jar", async () => {
    const user = userEvent.setup();
    render(<Harness start={[cookie("1", "a.test", "x"), cookie("2", "b.test", "y")]} />);
    await user.click(screen.getByRole("button", { name: "Delete All" }));
    expect(jar()).toEqual([]);
    expect(screen.getByText("No cookies found.")).toBeTruthy();
  });
});
