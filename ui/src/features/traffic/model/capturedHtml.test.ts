import { describe, expect, it } from "vitest";
import { withBaseElement } from "./capturedHtml";

const URL_ = "http://site.test/a/page.html";
const BASE = `<base href="${URL_}">`;

describe("the base element of a captured page", () => {
  it.each([
    ["right after the head's start tag", "<html><head><title>t</title></head></html>", `<html><head>${BASE}<title>t</title></head></html>`],
    ["after a head start tag with attributes", '<HEAD lang="en"><meta>', `<HEAD lang="en">${BASE}<meta>`],
    ["in a new head after the html start tag", '<!doctype html><html lang="pt"><body>x', `<!doctype html><html lang="pt"><head>${BASE}</head><body>x`],
    ["a <header> is no head", "<html><body><header>h</header>", `<html><head>${BASE}</head><body><header>h</header>`],
    ["at the very start without either", "<p>bare</p>", `${BASE}<p>bare</p>`],
    ["only the first head gets it", "<head></head><head></head>", `<head>${BASE}</head><head></head>`],
  ])("%s", (_name, html, expected) => {
    expect(withBaseElement(html, URL_)).toBe(expected);
  });

  it("keeps a URL from the wire inside its attribute", () => {
    expect(withBaseElement("<p>", 'http://x.test/"><script>alert(1)</script>')).toBe(
      '<base href="http://x.test/&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;"><p>',
    );
  });
});
