// The messages between the page and its JSON worker.

export type JsonJob = { id: number; kind: "parse" | "pretty"; text: string };
export type JsonReply = { id: number; value: unknown } | { id: number; failed: true };
