import { describe, expect, it } from "vitest";
import { looksLikeCurlCommand, parseCurlCommand, splitCurlWords, type ParsedCurl } from "./parseCurlCommand";

function counter() {
  let n = 0;
  return () => `id-${++n}`;
}

const parse = (text: string) => parseCurlCommand(text, counter());
const pairs = (rows: { key: string; value: string }[]) => rows.map((r) => [r.key, r.value]);

describe("splitCurlWords", () => {
  it.each([
    ["plain words", "curl -X GET http://a", ["curl", "-X", "GET", "http://a"]],
    ["single quotes keep blanks and double quotes", `curl -d '{"a": "b c"}'`, ["curl", "-d", '{"a": "b c"}']],
    ["double quotes keep single quotes", `curl -H "X-Q: it's"`, ["curl", "-H", "X-Q: it's"]],
    ["inside double quotes a backslash escapes a quote, $, ` and itself", String.raw`curl -d "say \"hi\" \$x \\ \n"`, ["curl", "-d", String.raw`say "hi" $x \ \n`]],
    ["single quotes keep a JSON body's own escapes", String.raw`curl -d '{"a":"x\ny","q":"say \"hi\"","p":"C:\\"}'`, ["curl", "-d", String.raw`{"a":"x\ny","q":"say \"hi\"","p":"C:\\"}`]],
    ["outside quotes a backslash escapes the next character", String.raw`curl a\b\ c \'`, ["curl", "ab c", "'"]],
    ["the shell's apostrophe inside single quotes", String.raw`curl --data-raw '{"title":"Bob'\''s list"}'`, ["curl", "--data-raw", `{"title":"Bob's list"}`]],
    ["backslash-newline joins lines and skips the indent", "curl \\\n    -X PUT \\\n  http://a", ["curl", "-X", "PUT", "http://a"]],
    ["CRLF continuation", "curl \\\r\n  -X PUT \\\r\n  http://a", ["curl", "-X", "PUT", "http://a"]],
    ["an empty quoted stretch alone makes no word", "curl -H '' http://a", ["curl", "-H", "http://a"]],
    ["quotes glue to the text around them", `curl a'b c'"d"`, ["curl", "ab cd"]],
    ["$'...' decodes its escapes", "curl --data-raw $'{\"a\":\"x\\ny\",\\n\"q\":\"it\\'s\"}'", ["curl", "--data-raw", '{"a":"x\ny",\n"q":"it\'s"}']],
    ["$'...' hex and unicode escapes", "curl $'\\x41\\u00e9\\q'", ["curl", "Aé\\q"]],
    ["an unclosed quote runs to the end", "curl -d 'abc def", ["curl", "-d", "abc def"]],
  ])("%s", (_name, text, words) => {
    expect(splitCurlWords(text)).toEqual(words);
  });
});

/** A word the way Chromium's "Copy as cURL (cmd)" writes it for the Windows command prompt. */
const cmdWord = (text: string) =>
  `^"${text
    .replace(/\\/g, "\\\\")
    .replace(/"/g, '\\"')
    .replace(/[^a-zA-Z0-9\s_\-:=+~'/.',?;()*`]/g, "^$&")
    .replace(/%(?=[a-zA-Z0-9_])/g, "%^")
    .replace(/\r?\n/g, "^\n\n")}^"`;

describe("splitCurlWords of a command in the Windows prompt's form", () => {
  it.each([
    ["a quote inside a quoted word", 'curl ^"http://a/^" ^\n  --data-raw ^"^{^\\^"k^\\^":^\\^"v^\\^"^}^"', ["curl", "http://a/", "--data-raw", '{"k":"v"}']],
    ["a caret escapes the next character, the caret too", 'curl ^"http://a/?x=1^&y=^^2^%^2F^"', ["curl", "http://a/?x=1&y=^2%2F"]],
    ["a line ending in a caret continues, CRLF too", 'curl ^"http://a/^" ^\r\n  -H ^"accept: */*^" ^\r\n  --compressed', ["curl", "http://a/", "-H", "accept: */*", "--compressed"]],
    ["a caret, a line break and an empty line give a line break", 'curl -d ^"one^\n\ntwo^"', ["curl", "-d", "one\ntwo"]],
  ])("%s", (_name, text, words) => {
    expect(splitCurlWords(text)).toEqual(words);
  });

  it.each([
    '{"name":"Ana Sá","path":"C:\\\\temp\\\\x","quote":"say \\"hi\\""}',
    "100% off & <b>|more|</b> ^caret^ !bang! %PATH% %1",
    "two\nlines\ttab",
    "",
  ])("gives back the word Chromium wrote: %j", (text) => {
    expect(splitCurlWords(`curl ^"http://a/^" ^\n  --data-raw ${cmdWord(text)}`)).toEqual(["curl", "http://a/", "--data-raw", ...(text === "" ? [] : [text])]);
  });

  it("leaves a POSIX command that holds a caret alone", () => {
    expect(splitCurlWords("curl 'http://a/?q=^x' -d '^\"'")).toEqual(["curl", "http://a/?q=^x", "-d", '^"']);
  });
});

describe("parseCurlCommand", () => {
  it.each(["", "   ", "http://example.test/a", "curlx http://a", "wget http://a", "curl"])("is null for %j, which is no cURL command", (text) => {
    expect(parseCurlCommand(text)).toBeNull();
  });

  it.each(["curl http://a", "  CURL http://a", "\n\tCurl\thttp://a"])("recognises %j in any case after blanks", (text) => {
    expect(looksLikeCurlCommand(text)).toBe(true);
    expect(parse(text)?.url).toBe("http://a");
  });

  it("never throws on text that is not a string", () => {
    expect(parseCurlCommand(undefined as unknown as string)).toBeNull();
    expect(parseCurlCommand(42 as unknown as string)).toBeNull();
  });

  it("reads a browser's copy of a JSON POST", () => {
    const text = `curl 'https://api.example.test/v1/items?page=2' \\
  -H 'accept: application/json' \\
  -H 'content-type: application/json' \\
  -H 'cookie: sid=abc; theme=dark' \\
  --data-raw '{"name":"pen","tags":["a","b"]}' \\
  --compressed`;
    const parsed = parse(text);
    expect(parsed).toMatchObject<Partial<ParsedCurl>>({
      url: "https://api.example.test/v1/items?page=2",
      method: "POST",
      bodyType: "json",
      bodyContent: '{"name":"pen","tags":["a","b"]}',
      bodyParams: [],
      auth: { type: "none" },
      cookieString: "sid=abc; theme=dark",
    });
    expect(pairs(parsed!.headers)).toEqual([
      ["accept", "application/json"],
      ["content-type", "application/json"],
      ["cookie", "sid=abc; theme=dark"],
    ]);
    expect(parsed!.headers.every((h) => h.enabled && h.type === "text" && h.id.startsWith("id-"))).toBe(true);
  });

  it.each<[string, string, string]>([
    ["-X upper-cases the method", "curl -X patch http://a", "PATCH"],
    ["--request", "curl --request DELETE http://a", "DELETE"],
    ["an unknown method name is kept", "curl -X purge http://a", "PURGE"],
    ["-d turns GET into POST", "curl -d a=1 http://a", "POST"],
    ["-d turns an explicit GET into POST whenever read", "curl -X GET -d 'a=1' http://a", "POST"],
    ["-d keeps another method", "curl -X PUT -d a=1 http://a", "PUT"],
    ["a later -X wins over -d", "curl -d a=1 -X PATCH http://a", "PATCH"],
    ["no option is GET", "curl http://a", "GET"],
  ])("method: %s", (_name, text, method) => {
    expect(parse(text)?.method).toBe(method);
  });

  it.each<[string, string, Partial<ParsedCurl>]>([
    [
      "JSON data without a content type adds one",
      `curl http://a -d '{"a":1}'`,
      { bodyType: "json", bodyContent: '{"a":1}' },
    ],
    [
      "other data without a content type is a form",
      "curl http://a -d 'a=1&b=two+words&c=%26'",
      { bodyType: "x-www-form-urlencoded", bodyContent: "a=1&b=two+words&c=%26" },
    ],
    [
      "a text content type makes raw data",
      `curl http://a -H 'Content-Type: text/plain' --data-binary 'hello {world'`,
      { bodyType: "raw", bodyContent: "hello {world" },
    ],
    [
      "a JSON content type keeps invalid JSON as a json body",
      `curl http://a -H 'content-type: application/json; charset=utf-8' -d 'not json'`,
      { bodyType: "json", bodyContent: "not json" },
    ],
    [
      "several -d are joined by &",
      "curl http://a -d a=1 --data b=2 --data-ascii c=3",
      { bodyType: "x-www-form-urlencoded", bodyContent: "a=1&b=2&c=3" },
    ],
    ["no data is no body", "curl http://a", { bodyType: "none", bodyContent: "", bodyParams: [] }],
  ])("body: %s", (_name, text, expected) => {
    expect(parse(text)).toMatchObject(expected);
  });

  it("adds the content type it guessed as a header row", () => {
    expect(pairs(parse(`curl http://a -d '{"a":1}'`)!.headers)).toEqual([["Content-Type", "application/json"]]);
    expect(pairs(parse("curl http://a -d a=1")!.headers)).toEqual([["Content-Type", "application/x-www-form-urlencoded"]]);
    expect(pairs(parse("curl http://a -H 'Content-Type: text/csv' -d a,b")!.headers)).toEqual([["Content-Type", "text/csv"]]);
  });

  it("splits form data into decoded rows, in order", () => {
    const parsed = parse("curl http://a -d 'a=1&b=two+words&c=%26&d'")!;
    expect(pairs(parsed.bodyParams)).toEqual([
      ["a", "1"],
      ["b", "two words"],
      ["c", "&"],
      ["d", ""],
    ]);
    expect(parsed.bodyParams.every((r) => r.enabled)).toBe(true);
  });

  it.each<[string, string, unknown]>([
    ["-u splits at the first colon", "curl -u user:pa:ss http://a", { type: "basic", basicUsername: "user", basicPassword: "pa:ss" }],
    ["--user without a password", "curl --user alice http://a", { type: "basic", basicUsername: "alice", basicPassword: "" }],
    ["--digest takes the -u credentials", "curl -u user:pass --digest http://a", { type: "digest", digestUsername: "user", digestPassword: "pass" }],
    ["a later -u is basic again", "curl -u a:b --digest -u c:d http://a", { type: "basic", basicUsername: "c", basicPassword: "d" }],
    ["no credentials", "curl http://a", { type: "none" }],
  ])("auth: %s", (_name, text, auth) => {
    expect(parse(text)?.auth).toEqual(auth);
  });

  it.each<[string, string, string | undefined]>([
    ["-b", "curl -b 'a=1; b=2' http://a", "a=1; b=2"],
    ["--cookie wins over a Cookie header", "curl -H 'Cookie: x=9' --cookie a=1 http://a", "a=1"],
    ["the first Cookie header, any case", "curl -H 'COOKIE: x=9' -H 'cookie: y=8' http://a", "x=9"],
    ["none", "curl http://a", undefined],
  ])("cookie text: %s", (_name, text, cookie) => {
    expect(parse(text)?.cookieString).toBe(cookie);
  });

  it.each<[string, string, string]>([
    ["--url sets the URL", "curl --url https://a.test/x", "https://a.test/x"],
    ["--url replaces a URL read before", "curl http://first --url http://second", "http://second"],
    ["the first URL-like word wins", "curl http://first http://second", "http://first"],
    ["www, {{ and / start a URL", "curl -X GET www.a.test", "www.a.test"],
    ["a variable URL", "curl '{{baseUrl}}/users'", "{{baseUrl}}/users"],
    ["a path after an unknown option is read as the URL", "curl -o /tmp/out http://a", "/tmp/out"],
    ["quote characters around a word are removed", `curl '"http://a"'`, "http://a"],
    ["-F and its value are ignored", "curl -F 'file=@photo.png' -F name=x https://a.test/up", "https://a.test/up"],
    ["other words are ignored", "curl -s -L --compressed -A agent https://a.test", "https://a.test"],
    ["no URL at all", "curl -H 'X: 1'", ""],
  ])("URL: %s", (_name, text, url) => {
    expect(parse(text)?.url).toBe(url);
  });

  it("-F is not a body", () => {
    expect(parse("curl -F 'a=1' https://a.test")).toMatchObject({ method: "GET", bodyType: "none", headers: [] });
  });

  it.each([
    ["a header without a colon is dropped", "curl -H 'NoColon' -H 'X-A:  1 : 2 ' http://a", [["X-A", "1 : 2"]]],
    ["an option with its value missing at the end", "curl http://a -H", []],
  ])("headers: %s", (_name, text, headers) => {
    expect(pairs(parse(text)!.headers)).toEqual(headers);
  });

  it("reads a $'...' body the way browsers copy one with line breaks", () => {
    // JSON's own "\n" escape arrives doubled; the quote of O'Brien arrives as \'.
    const text = String.raw`curl 'http://a/graph' -H 'content-type: application/json' --data-raw $'{"q":"line1\\nline2","who":"O\'Brien"}'`;
    const parsed = parse(text)!;
    expect(parsed.bodyType).toBe("json");
    expect(JSON.parse(parsed.bodyContent)).toEqual({ q: "line1\nline2", who: "O'Brien" });
  });

  it("reads a Windows-style multi-line command with CRLF continuations", () => {
    const text = 'curl -X POST "http://a/b" \\\r\n  -H "Authorization: Bearer t" \\\r\n  -d "{\\"k\\": 1}"';
    expect(parse(text)).toMatchObject({ method: "POST", url: "http://a/b", bodyType: "json", bodyContent: '{"k": 1}' });
  });

  it.each<[string, string, Partial<ParsedCurl>]>([
    ["$(...) in a URL", "curl 'http://a/$(rm -rf ~)'", { url: "http://a/$(rm -rf ~)" }],
    ["backticks in double quotes", 'curl "http://a/`whoami`"', { url: "http://a/`whoami`" }],
    ["$VAR and ${VAR} unquoted", "curl http://a/$HOME/${USER}", { url: "http://a/$HOME/${USER}" }],
    ["$VAR in a double-quoted header", 'curl -H "X-Home: $HOME" http://a', { headers: [{ id: "id-1", key: "X-Home", value: "$HOME", enabled: true, type: "text" }] }],
    ["$(...) in a data value", `curl http://a -H 'Content-Type: text/plain' -d "$(cat /etc/passwd)"`, { bodyContent: "$(cat /etc/passwd)", bodyType: "raw" }],
    ["a command after ; or && stays a word", "curl http://a; rm -rf / && echo x", { url: "http://a;" }],
  ])("expands and runs nothing: %s", (_name, text, expected) => {
    expect(parse(text)).toMatchObject(expected);
  });

  it("reads Chromium's Copy as cURL (cmd) of a JSON post with cookies", () => {
    const text = [
      `curl ${cmdWord("https://api.example.test/v1/items?page=2&sort=-name")} ^`,
      `  -H ${cmdWord("Accept: application/json, text/plain, */*")} ^`,
      `  -H ${cmdWord("Content-Type: application/json")} ^`,
      `  -b ${cmdWord("sid=a%20b; theme=dark")} ^`,
      `  --data-raw ${cmdWord('{"name":"pen","note":"50% \\"off\\""}')} ^`,
      "  --compressed",
    ].join("\r\n");
    const parsed = parse(text)!;
    expect(parsed).toMatchObject({
      url: "https://api.example.test/v1/items?page=2&sort=-name",
      method: "POST",
      bodyType: "json",
      bodyContent: '{"name":"pen","note":"50% \\"off\\""}',
      cookieString: "sid=a%20b; theme=dark",
    });
    expect(parsed.headers.map((h) => [h.key, h.value])).toEqual([
      ["Accept", "application/json, text/plain, */*"],
      ["Content-Type", "application/json"],
    ]);
  });

  it("reads Chromium's Copy as cURL of a form post", () => {
    const text = [
      "curl 'http://127.0.0.1:8080/login?next=%2Fhome' \\",
      "  -H 'Accept: text/html,application/xhtml+xml' \\",
      "  -H 'Accept-Language: en-US,en;q=0.9' \\",
      "  -H 'Content-Type: application/x-www-form-urlencoded' \\",
      "  -H $'Cookie: session=a\\'b; theme=dark' \\",
      "  -H 'Origin: http://127.0.0.1:8080' \\",
      "  --data-raw 'user=ana&pass=p%40ss+word' \\",
      "  --compressed",
    ].join("\n");
    const parsed = parse(text)!;
    expect(parsed).toMatchObject({ url: "http://127.0.0.1:8080/login?next=%2Fhome", method: "POST", bodyType: "x-www-form-urlencoded", cookieString: "session=a'b; theme=dark" });
    expect(pairs(parsed.bodyParams)).toEqual([
      ["user", "ana"],
      ["pass", "p@ss word"],
    ]);
    expect(parsed.headers.map((h) => h.key)).toEqual(["Accept", "Accept-Language", "Content-Type", "Cookie", "Origin"]);
  });
});
