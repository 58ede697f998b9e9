// C# with HttpClient, as a whole small program.
import type { HttpRequest } from "@/features/workspace";
import { csharpString } from "./literals";
import { bodyApplies, formFields, headerMap, heldName, targetUrl, type FormField } from "./requestParts";

const CONTENT_HEADERS = new Set(["content-type", "content-length"]);
const contentTypeLine = (type: string) =>
  `request.Content.Headers.ContentType = System.Net.Http.Headers.MediaTypeHeaderValue.Parse(${csharpString(type)});`;

function multipartLine(field: FormField): string {
  if (!field.isFile) return `content.Add(new StringContent(${csharpString(field.value)}), ${csharpString(field.key)});`;
  const name = field.fileName ?? "file";
  return `content.Add(new ByteArrayContent(System.IO.File.ReadAllBytes(${csharpString(`/path/to/${name}`)})), ${csharpString(field.key)}, ${csharpString(name)});`;
}

function contentLines(request: HttpRequest, headers: Map<string, string>): string[] {
  switch (request.bodyType) {
    case "json":
      return [`request.Content = new StringContent(${csharpString(request.bodyContent || "{}")});`, contentTypeLine("application/json")];
    case "raw": {
      const name = heldName(headers, "Content-Type");
      const type = name === undefined ? undefined : headers.get(name);
      return [`request.Content = new StringContent(${csharpString(request.bodyContent)});`, ...(type === undefined ? [] : [contentTypeLine(type)])];
    }
    case "x-www-form-urlencoded":
      return [
        "var collection = new List<KeyValuePair<string, string>>();",
        ...formFields(request).map((f) => `collection.Add(new KeyValuePair<string, string>(${csharpString(f.key)}, ${csharpString(f.value)}));`),
        "request.Content = new FormUrlEncodedContent(collection);",
      ];
    case "form-data":
      return ["var content = new MultipartFormDataContent();", ...formFields(request).map(multipartLine), "request.Content = content;"];
    default:
      return [];
  }
}

export function csharpSnippet(request: HttpRequest): string {
  const headers = headerMap(request);
  const body = [
    `var request = new HttpRequestMessage(new HttpMethod(${csharpString(request.method)}), ${csharpString(targetUrl(request))});`,
    ...[...headers]
      .filter(([name]) => !CONTENT_HEADERS.has(name.toLowerCase()))
      .map(([name, value]) => `request.Headers.TryAddWithoutValidation(${csharpString(name)}, ${csharpString(value)});`),
    ...(bodyApplies(request) ? ["", ...contentLines(request, headers)] : []),
    "",
    "var response = await client.SendAsync(request);",
    "response.EnsureSuccessStatusCode();",
    "Console.WriteLine(await response.Content.ReadAsStringAsync());",
  ];
  return [
    "using System;",
    // List<KeyValuePair<...>> of the form body lives here.
    "using System.Collections.Generic;",
    "using System.Net.Http;",
    "using System.Threading.Tasks;",
    "",
    "class Program",
    "{",
    "    static async Task Main(string[] args)",
    "    {",
    "        using (var client = new HttpClient())",
    "        {",
    ...body.map((line) => (line === "" ? "" : `            ${line}`)),
    "        }",
    "    }",
    "}",
  ].join("\n");
}
