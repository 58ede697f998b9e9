// How a variable's value reads on the second line of the variable list.

export const MASKED_VARIABLE_VALUE = "••••••••";
const PREVIEW_LENGTH = 30;

export type ValuePreview = { kind: "masked" } | { kind: "empty" } | { kind: "text"; text: string };

/** A secret stays masked unless the user asked to see it. */
export function valuePreview(value: string, secret: boolean, revealed = false): ValuePreview {
  if (secret && !revealed) return { kind: "masked" };
  if (value === "") return { kind: "empty" };
  return { kind: "text", text: value.length > PREVIEW_LENGTH ? `${value.slice(0, PREVIEW_LENGTH)}...` : value };
}
