// How much of a text the code view draws, and whether it colours it, so big bodies stay fast.

export const DISPLAY_LIMIT = 3_000_000;
export const COLOUR_LIMIT = 300_000;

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
export function textSizeLabel(text: string): string {
  return `${(text.length / 1024).toFixed(2)} KB`;
}

export function displayPlan(text: string): DisplayPlan {
  const cut = text.length > DISPLAY_LIMIT;
  const shown = cut ? text.slice(0, DISPLAY_LIMIT) : text;
  const coloured = shown.length <= COLOUR_LIMIT;
  let notice: string | null = null;
  if (cut || !coloured) {
    notice = `Large response (${(text.length / MB).toFixed(1)} MB).`;
    if (!coloured) notice += " Syntax highlighting is off.";
    if (cut) notice += ` Showing the first ${Math.round(DISPLAY_LIMIT / 1_000_000)} MB — use Copy or Download for the full body.`;
  }
  return { shown, cut, coloured, notice };
}
