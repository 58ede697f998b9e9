import { describe, expect, it } from "vitest";
import { newRequestTemplate } from "@/features/workspace";
import { CODE_FORMS, generateSnippet } from "./snippet";
import { request, row } from "./testRequests";

const jsonPost = request({
  method: "POST",
  headers: [row("Accept", "application/json")],
  bodyType: "json",
  bodyContent: '{"title":"x"}',
  timeout: 10000,
});

describe("the worked example: a JSON POST with the defaults of a new request", () => {
  it.each([
    [
      "curl",
      `curl -X POST 'http://127.0.0.1:8080/todos' \\
  -L \\
  --max-time 10 \\
  -H 'Accept: application/json' \\
  -H 'Content-Type: application/json' \\
  --data-raw '{"title":"x"}'`,
    ],
    [
      "http",
      `POST /todos HTTP/1.1
Host: 127.0.0.1:8080
Accept: application/json
Content-Type: application/json

{"title":"x"}`,
    ],
    [
      "javascript-fetch",
      `const options = {
  method: 'POST',
  headers: {
  "Accept": "application/json",
  "Content-Type": "application/json"
},
  body: "{\\"title\\":\\"x\\"}",
};

fetch('http://127.0.0.1:8080/todos', options)
  .then(response => response.json())
  .then(response => console.log(response))
  .catch(err => console.error(err));`,
    ],
    [
      "python-requests",
      `import requests

url = "http://127.0.0.1:8080/todos"

headers = {
  "Accept": "application/json",
  "Content-Type": "application/json"
}

payload = "{\\"title\\":\\"x\\"}"

session = requests.Session()

response = session.request("POST", url, headers=headers, data=payload.encode("utf-8"), timeout=10)

print(response.text)`,
    ],
    [
      "csharp-httpclient",
      `using System;
using System.Collections.Generic;
using System.Net.Http;
using System.Threading.Tasks;

class Program
{
    static async Task Main(string[] args)
    {
        using (var client = new HttpClient())
        {
            var request = new HttpRequestMessage(new HttpMethod("POST"), "http://127.0.0.1:8080/todos");
            request.Headers.TryAddWithoutValidation("Accept", "application/json");

            request.Content = new StringContent("{\\"title\\":\\"x\\"}");
            request.Content.Headers.ContentType = System.Net.Http.Headers.MediaTypeHeaderValue.Parse("application/json");

            var response = await client.SendAsync(request);
            response.EnsureSuccessStatusCode();
            Console.WriteLine(await response.Content.ReadAsStringAsync());
        }
    }
}`,
    ],
    ["javascript-axios", "// Generator for javascript-axios not implemented yet."],
    ["go-native", "// Generator for go-native not implemented yet."],
  ])("%s", (form, expected) => {
    expect(generateSnippet(jsonPost, form)).toBe(expected);
  });

  it("offers the seven forms in the picker's order", () => {
    expect(CODE_FORMS.map((f) => [f.id, f.label])).toEqual([
      ["curl", "cURL"],
      ["http", "HTTP"],
      ["javascript-fetch", "JavaScript (Fetch)"],
      ["javascript-axios", "JavaScript (Axios)"],
      ["python-requests", "Python (Requests)"],
      ["csharp-httpclient", "C# (HttpClient)"],
      ["go-native", "Go (Native)"],
    ]);
  });
});

describe("the target URL", () => {
  it.each([
    ["replaces a query piece of an active param's name", "http://h/x?page=1&sort=asc", [row("page", "2")], "http://h/x?sort=asc&page=2"],
    ["keeps a placeholder and encodes a blank", "http://h/x", [row("p", "{{page}}"), row("q", "a b")], "http://h/x?p={{page}}&q=a%20b"],
    ["leaves out disabled and keyless rows", "http://h/x?a=1", [row("a", "9", { enabled: false }), row("", "z")], "http://h/x?a=1"],
    ["drops empty pieces and matches a percent-encoded name", "http://h/x?&a%20b=1&c=2", [row("a b", "3")], "http://h/x?c=2&a%20b=3"],
  ])("%s", (_, url, params, expected) => {
    expect(generateSnippet(request({ url, params }), "curl")).toBe(`curl -X GET '${expected}'${expected.includes("{") ? " \\\n  --globoff" : ""} \\\n  -L`);
  });
});

describe("headers and authentication", () => {
  const headersOf = (overrides: Parameters<typeof request>[0]) =>
    generateSnippet(request(overrides), "http").split("\n").slice(2).filter((line) => line.includes(": "));

  it.each([
    ["a later row of the same name replaces the earlier value", { headers: [row("X-A", "1"), row("X-B", "2"), row("X-A", "3")] }, ["X-A: 3", "X-B: 2"]],
    ["disabled rows are left out", { headers: [row("X-A", "1", { enabled: false })] }, []],
    ["bearer replaces an Authorization row", { headers: [row("Authorization", "old")], auth: { type: "bearer", bearerToken: "t0k" } }, ["Authorization: Bearer t0k"]],
    ["bearer replaces a lower-case authorization row in its place", { headers: [row("authorization", "old"), row("X-A", "1")], auth: { type: "bearer", bearerToken: "t0k" } }, ["authorization: Bearer t0k", "X-A: 1"]],
    ["bearer without a token adds nothing", { auth: { type: "bearer", bearerToken: "" } }, []],
    ["basic encodes user:password", { auth: { type: "basic", basicUsername: "ana", basicPassword: "sé" } }, [`Authorization: Basic ${btoa("ana:s\u00e9")}`]],
    ["API key adds nothing", { auth: { type: "apikey", apiKeyKey: "X-Key", apiKeyValue: "v" } }, []],
    ["digest adds nothing", { auth: { type: "digest", digestUsername: "u", digestPassword: "p" } }, []],
    ["GET adds no content type", { bodyType: "json" }, []],
    ["a pasted lower-case content-type row is the only one", { method: "POST", bodyType: "json", headers: [row("content-type", "application/json")] }, ["content-type: application/json"]],
    ["a CONTENT-TYPE row of another type stops the added one", { method: "POST", bodyType: "json", headers: [row("CONTENT-TYPE", "text/plain")] }, ["CONTENT-TYPE: text/plain"]],
    ["urlencoded adds its content type", { method: "PUT", bodyType: "x-www-form-urlencoded" }, ["Content-Type: application/x-www-form-urlencoded"]],
    ["raw adds none", { method: "PUT", bodyType: "raw", bodyContent: "hi" }, []],
  ])("%s", (_, overrides, expected) => {
    expect(headersOf(overrides)).toEqual(expected);
  });

  it("a Basic credential beyond Latin-1 gives the error text in every form that has a generator", () => {
    const req = request({ auth: { type: "basic", basicUsername: "ユーザー", basicPassword: "" } });
    for (const form of CODE_FORMS.filter((f) => f.generate))
      expect(generateSnippet(req, form.id)).toMatch(/^Error generating snippet: .*Latin-1/);
  });
});

describe("bodies", () => {
  const fields = [row("name", "Ana Sá"), row("off", "x", { enabled: false }), row("doc", "", { type: "file", file: { name: "cv.pdf" } }), row("pic", "", { type: "file" })];
  const form = (bodyType: string) => request({ method: "POST", bodyType, bodyParams: fields });

  it.each([
    ["curl", "x-www-form-urlencoded", ["  --data-urlencode 'name=Ana Sá'", "  --data-urlencode 'doc='", "  --data-urlencode 'pic='"]],
    ["curl", "form-data", ["  --form-string 'name=Ana Sá'", `  --form 'doc=@"/path/to/cv.pdf"'`, `  --form 'pic=@"/path/to/file"'`]],
    ["http", "x-www-form-urlencoded", ["name=Ana%20S%C3%A1&doc=&pic="]],
    ["http", "form-data", ["[Multipart Form Data Content]"]],
    ["javascript-fetch", "x-www-form-urlencoded", ["  body: new URLSearchParams({", '    "name": "Ana Sá",\n    "doc": "",\n    "pic": ""', "  }),"]],
    ["javascript-fetch", "form-data", ['form.append("name", "Ana Sá");', 'form.append("doc", "[FILE]");', "options.body = form;"]],
    ["python-requests", "x-www-form-urlencoded", ['payload = {\n  "name": "Ana Sá",\n  "doc": "",\n  "pic": ""\n}', ", data=payload)"]],
    [
      "python-requests",
      "form-data",
      ['  ("name", (None, "Ana Sá")),', "  (\"doc\", (\"cv.pdf\", open('/path/to/file', 'rb'), 'application/octet-stream')),", '  ("pic", ("filename",', ", files=files)"],
    ],
    ["csharp-httpclient", "x-www-form-urlencoded", ['collection.Add(new KeyValuePair<string, string>("name", "Ana Sá"));', "request.Content = new FormUrlEncodedContent(collection);"]],
    [
      "csharp-httpclient",
      "form-data",
      ['content.Add(new StringContent("Ana Sá"), "name");', 'content.Add(new ByteArrayContent(System.IO.File.ReadAllBytes("/path/to/cv.pdf")), "doc", "cv.pdf");', '"/path/to/file")), "pic", "file");'],
    ],
  ])("%s writes the %s fields, leaving out disabled rows", (formId, bodyType, pieces) => {
    const text = generateSnippet(form(bodyType), formId);
    for (const piece of pieces) expect(text).toContain(piece);
    expect(text).not.toContain("off");
  });

  it("the form-data Fetch headers leave out the Content-Type that FormData sets", () => {
    const text = generateSnippet(request({ method: "POST", bodyType: "form-data", headers: [row("Content-Type", "multipart/form-data"), row("X-A", "1")] }), "javascript-fetch");
    expect(text).toContain('headers: {\n  "X-A": "1"\n},');
  });

  it.each(["curl", "javascript-fetch", "python-requests", "csharp-httpclient"])("%s writes no body for GET, HEAD or GraphQL", (formId) => {
    for (const req of [
      newRequestTemplate(),
      request({ method: "HEAD", bodyType: "raw", bodyContent: "BODYTEXT" }),
      request({ method: "POST", bodyType: "graphql", bodyContent: "{ BODYTEXT }" }),
    ]) {
      const text = generateSnippet(req, formId);
      expect(text).not.toMatch(/BODYTEXT|title|payload|body:|Content =/);
    }
  });

  it("the HTTP form of a HEAD request writes its raw body", () => {
    expect(generateSnippet(request({ method: "HEAD", bodyType: "raw", bodyContent: "hi" }), "http")).toBe("HEAD /todos HTTP/1.1\nHost: 127.0.0.1:8080\n\nhi");
  });

  it("C# sets a raw body's content type from a Content-Type row in any case, and from none without one", () => {
    const raw = (headers: ReturnType<typeof row>[]) => generateSnippet(request({ method: "POST", bodyType: "raw", bodyContent: "a", headers }), "csharp-httpclient");
    expect(raw([row("Content-Type", "text/csv")])).toContain('MediaTypeHeaderValue.Parse("text/csv");');
    expect(raw([row("content-type", "text/csv")])).toContain('MediaTypeHeaderValue.Parse("text/csv");');
    expect(raw([row("content-type", "text/csv")])).not.toContain("TryAddWithoutValidation");
    expect(raw([])).not.toContain("MediaTypeHeaderValue");
  });
});

describe("options", () => {
  it.each([
    ["curl", { httpVersion: "http1" as const, followRedirects: true, maxRedirects: 3, timeout: 1500, verifySSL: false }, ["  --http1.1", "  -L", "  --max-redirs 3", "  --max-time 2", "  --insecure"]],
    ["curl", { httpVersion: "http2" as const, followRedirects: false, maxRedirects: 3 }, ["  --http2"]],
    ["javascript-fetch", { httpVersion: "http2" as const, followRedirects: false }, ["// Note: HTTP/2 is negotiated automatically by the browser/runtime via ALPN.\n// Note: Fetch API does not support controlling redirects beyond follow/manual/error.\n//   To prevent redirects, use: redirect: 'manual'\n\nconst options = {"]],
    ["python-requests", { followRedirects: false, maxRedirects: 4, timeout: 1500 }, ["session = requests.Session()\nsession.max_redirects = 4\n\nresponse = session.request(\"GET\", url, allow_redirects=False, timeout=1.5)"]],
    ["python-requests", { httpVersion: "http2" as const, maxRedirects: 4, timeout: 10000 }, ["import httpx", 'response = httpx.request("GET", url, follow_redirects=True, max_redirects=4, timeout=10, http2=True)']],
    ["python-requests", { httpVersion: "http2" as const, followRedirects: false }, ['httpx.request("GET", url, follow_redirects=False, http2=True)']],
  ])("%s %j", (formId, overrides, pieces) => {
    const text = generateSnippet(request(overrides), formId);
    for (const piece of pieces) expect(text).toContain(piece);
  });

  it("curl leaves -L out when redirects are not followed", () => {
    expect(generateSnippet(request({ followRedirects: false, maxRedirects: 3 }), "curl")).toBe("curl -X GET 'http://127.0.0.1:8080/todos'");
  });

  it("a bare GET gives a plain Python call without headers", () => {
    expect(generateSnippet(request(), "python-requests")).toBe(
      'import requests\n\nurl = "http://127.0.0.1:8080/todos"\n\nresponse = requests.request("GET", url)\n\nprint(response.text)',
    );
  });
});

describe("placeholders stay as typed", () => {
  const templated = request({ url: "{{baseUrl}}/users/:id", headers: [row("X-Token", "{{token}}")] });

  it.each(["curl", "javascript-fetch", "python-requests", "csharp-httpclient"])("%s keeps {{baseUrl}} and {{token}}", (formId) => {
    const text = generateSnippet(templated, formId);
    expect(text).toContain("{{baseUrl}}/users/:id");
    expect(text).toContain("{{token}}");
  });

  it("the HTTP form cannot parse such a URL and says so", () => {
    expect(generateSnippet(templated, "http")).toMatch(/^Error generating snippet: .*Invalid URL/);
  });
});
