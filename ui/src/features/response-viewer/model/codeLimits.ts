// How much of a text the code view draws, and whether it colours it, so big bodies stay fast.

export const DISPLAY_LIMIT = 3_000_000;
export const COLOUR_LIMIT = 300_000;

/**
 * A text of which the page holds only the start: a body re-indented to hundreds of megabytes is
 * shown cut anyway, and is written in whole only when copied.
 */
export interface TextHead {
  head: string;
  /** The whole text's length, in characters. */
  length: number;
  whole(): Promise<string>;
}

/** A text to show: all of it, or its start. */
export type ShownText = string | TextHead;


export interface DisplayPlan {
  /** The text drawn: the first DISPLAY_LIMIT characters at most. */
  shown: string;
  cut: boolean;
  coloured: boolean;
  /** The notice above a cut or uncoloured text; null when neither. */
  notice: string | null;
}

const MB = 1024 * 1024;

/** Length in characters over 1024, two decimals: the header's size of the text. */
export function textSizeLabel(text: ShownText): string {
  return `${(text.length / 1024).toFixed(2)} KB`;
}

export function displayPlan(text: ShownText): DisplayPlan {
  const start = typeof text === "string" ? text : text.head;
  const cut = text.length > DISPLAY_LIMIT || start.length < text.length;
  const shown = start.length > DISPLAY_LIMIT ? start.slice(0, DISPLAY_LIMIT) : start;
  const coloured = shown.length <= COLOUR_LIMIT;
  let notice: string | null = null;
  if (cut || !coloured) {
    notice = `Large response (${(text.length / MB).toFixed(1)} MB).`;
    if (!coloured) notice += " Syntax highlighting is off.";
    if (cut) notice += ` Showing the first ${Math.round(DISPLAY_LIMIT / 1_000_000)} MB — use Copy or Download for the full body.`;
  }
  return { shown, cut, coloured, notice };
}
