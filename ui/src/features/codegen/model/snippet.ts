// The forms a request's code is offered in, and the one entry point that never fails.
import type { HttpRequest } from "@/features/workspace";
import { csharpSnippet } from "./csharp";
import { curlSnippet } from "./curl";
import { fetchSnippet } from "./fetch";
import { httpSnippet } from "./http";
import { pythonSnippet } from "./python";

type Generator = (request: HttpRequest) => string;

export interface CodeForm {
  id: string;
  label: string;
  /** Absent for a form offered without a generator yet. */
  generate?: Generator;
}

export const CODE_FORMS: readonly CodeForm[] = [
  { id: "curl", label: "cURL", generate: curlSnippet },
  { id: "http", label: "HTTP", generate: httpSnippet },
  { id: "javascript-fetch", label: "JavaScript (Fetch)", generate: fetchSnippet },
  { id: "javascript-axios", label: "JavaScript (Axios)" },
  { id: "python-requests", label: "Python (Requests)", generate: pythonSnippet },
  { id: "csharp-httpclient", label: "C# (HttpClient)", generate: csharpSnippet },
  { id: "go-native", label: "Go (Native)" },
];

export function generateSnippet(request: HttpRequest, formId: string): string {
  const form = CODE_FORMS.find((f) => f.id === formId);
  if (!form?.generate) return `// Generator for ${formId} not implemented yet.`;
  try {
    return form.generate(request);
  } catch (error) {
    return `Error generating snippet: ${error instanceof Error ? error.message : String(error)}`;
  }
}
