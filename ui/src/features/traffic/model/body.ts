// How a captured body is shown: which modes it offers and what the preview draws.

export type BinaryKind = "image" | "media" | "archive" | "other";

/** Content that is not text: images (but SVG), audio, video, octet streams, PDF and archives. */
export function binaryKind(contentType: string | null | undefined): BinaryKind | null {
  if (!contentType) return null;
  const type = contentType.toLowerCase();
  if (type.startsWith("image/") && !type.includes("svg")) return "image";
  if (type.startsWith("audio/") || type.startsWith("video/")) return "media";
  if (type.includes("octet-stream") || type.includes("pdf") || type.includes("zip")) return "archive";
  return null;
}

export const isImageDataUrl = (body: string) => body.startsWith("data:image/");

/** The MIME type of a "data:" URL. */
export const dataUrlType = (body: string) => body.slice("data:".length).split(/[;,]/)[0];

export function isSvgBody(body: string, contentType: string | null | undefined): boolean {
  return (contentType ?? "").toLowerCase().includes("image/svg") || body.trimStart().startsWith("<svg");
}

function startsLikeHtml(body: string): boolean {
  const start = body.trimStart();
  return start.startsWith("<!") || start.toLowerCase().startsWith("<html");
}

/** The body viewer counts any "html" type; the preview only "text/html". */
export const isHtmlForViewer = (body: string, contentType: string | null | undefined) =>
  (contentType ?? "").toLowerCase().includes("html") || startsLikeHtml(body);
export const isHtmlForPreview = (body: string, contentType: string | null | undefined) =>
  (contentType ?? "").toLowerCase().includes("text/html") || startsLikeHtml(body);

function parsesAsJson(body: string): boolean {
  try {
    JSON.parse(body);
    return true;
  } catch {
    return false;
  }
}

/** The JSON indented by two spaces, or the text as received when it does not parse. */
export function prettyJson(body: string): string {
  try {
    return JSON.stringify(JSON.parse(body), null, 2);
  } catch {
    return body;
  }
}

export type BodyMode = "HTML" | "JSON" | "Raw";

/** The modes of a text body, in button order. */
export function bodyModes(body: string, isJson: boolean, contentType: string | null | undefined): BodyMode[] {
  const modes: BodyMode[] = [];
  if (isHtmlForViewer(body, contentType)) modes.push("HTML");
  const looksLikeJson = /^\s*[[{]/.test(body);
  if ((isJson || looksLikeJson) && parsesAsJson(body)) modes.push("JSON");
  modes.push("Raw");
  return modes;
}

export const defaultBodyMode = (modes: readonly BodyMode[]): BodyMode => (modes.includes("JSON") ? "JSON" : "Raw");

/** What the body viewer draws before any mode is chosen. */
export type BodyShape =
  | { kind: "binary"; binary: BinaryKind; label: string }
  | { kind: "empty" }
  | { kind: "image" }
  | { kind: "svg" }
  | { kind: "text"; modes: BodyMode[] };

export function bodyShape(body: string | null | undefined, isJson: boolean, contentType: string | null | undefined): BodyShape {
  if (!body) {
    const binary = binaryKind(contentType);
    return binary ? { kind: "binary", binary, label: contentType!.split(";")[0].trim() } : { kind: "empty" };
  }
  if (isImageDataUrl(body)) return { kind: "image" };
  if (isSvgBody(body, contentType)) return { kind: "svg" };
  return { kind: "text", modes: bodyModes(body, isJson, contentType) };
}

export type PreviewKind = "none" | "image" | "svg" | "html" | "json" | "text";

export function previewKind(body: string | null | undefined, isJson: boolean, contentType: string | null | undefined): PreviewKind {
  if (!body) return "none";
  if (isImageDataUrl(body)) return "image";
  if (isSvgBody(body, contentType)) return "svg";
  if (isHtmlForPreview(body, contentType)) return "html";
  return isJson ? "json" : "text";
}

/** An SVG text as an image address: drawn by <img>, where no script of it runs. */
export const svgImageSource = (svg: string) => `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
