// Response records for tests of the viewer and of the screens that hold it.
import { EditorView } from "@codemirror/view";
import type { ResponseRecord, StreamEvent } from "@/features/sending";

export function responseRecord(fields: Partial<ResponseRecord> = {}): ResponseRecord {
  const body = fields.body ?? fields.rawBody ?? "";
  return {
    status: 200,
    statusText: "OK",
    time: 12,
    size: body.length,
    headers: {},
    body,
    isJson: false,
    error: null,
    setCookies: [],
    url: "http://127.0.0.1:9/items",
    data: body,
    rawBody: body,
    ...fields,
  };
}

export function jsonRecord(value: unknown, fields: Partial<ResponseRecord> = {}): ResponseRecord {
  const body = JSON.stringify(value);
  return responseRecord({ headers: { "content-type": "application/json" }, body, rawBody: body, data: value, isJson: true, ...fields });
}

export function streamEvent(seq: number, fields: Partial<StreamEvent> = {}): StreamEvent {
  return { seq, at: seq * 10, event: "message", data: `event ${seq}`, id: "", ...fields };
}

/**
 * jsdom lays nothing out, so a virtual list would draw no rows: lists get 600 pixels of height
 * and each row 40.
 */
export function giveListsALayout(): void {
  const height = (element: HTMLElement) => (element.getAttribute("role") === "listbox" ? 600 : 40);
  for (const name of ["offsetHeight", "clientHeight"])
    Object.defineProperty(HTMLElement.prototype, name, { configurable: true, get: function (this: HTMLElement) { return height(this); } });
  for (const name of ["offsetWidth", "clientWidth"]) Object.defineProperty(HTMLElement.prototype, name, { configurable: true, get: () => 800 });
}

/** The text a code view holds (it draws only the part in sight), every view's joined by line feeds. */
export function shownCode(root: ParentNode = document): string {
  return [...root.querySelectorAll<HTMLElement>(".cm-editor")].map((editor) => EditorView.findFromDOM(editor)!.state.doc.toString()).join("\n");
}
