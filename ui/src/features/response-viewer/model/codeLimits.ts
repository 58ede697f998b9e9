// How much of a text the code view draws, and whether it colours it, so big bodies stay fast.

export const DISPLAY_LIMIT = 3_000_000;
export const COLOUR_LIMIT = 300_000;

/** Lines drawn together; a large text is drawn in many, so the page lays out only those in view. */
export interface TextBlock {
  firstLine: number;
  lineCount: number;
  text: string;
}

export interface DisplayPlan {
  /** The text drawn: the first DISPLAY_LIMIT characters at most. */
  shown: string;
  cut: boolean;
  coloured: boolean;
  /** The notice above a cut or uncoloured text; null when neither. */
  notice: string | null;
  /** One block for a coloured text; blocks of at most BLOCK_LINES lines for a large one. */
  blocks: TextBlock[];
  lastLine: number;
}

export const BLOCK_LINES = 200;
/** A block also ends at the first line end past this many characters. */
export const BLOCK_CHARS = 50_000;

const MB = 1024 * 1024;

/** Length in characters over 1024, two decimals: the header's size of the text. */
export function textSizeLabel(text: string): string {
  return `${(text.length / 1024).toFixed(2)} KB`;
}

/** The line numbers 1..n of a block's gutter (n = 1 + its line feeds). */
export function blockLineNumbers(block: TextBlock): string {
  return Array.from({ length: block.lineCount }, (_, index) => block.firstLine + index).join("\n");
}

function countLines(text: string): number {
  let lines = 1;
  for (let at = text.indexOf("\n"); at !== -1; at = text.indexOf("\n", at + 1)) lines++;
  return lines;
}

/** Cuts at line feeds, which belong to no block: the blocks joined by line feeds are the text. */
export function splitIntoBlocks(text: string): TextBlock[] {
  const blocks: TextBlock[] = [];
  let start = 0;
  let firstLine = 1;
  for (;;) {
    let lines = 1;
    let separator = -1;
    for (let at = start; ; ) {
      const feed = text.indexOf("\n", at);
      if (feed === -1) break;
      if (lines === BLOCK_LINES || feed - start >= BLOCK_CHARS) {
        separator = feed;
        break;
      }
      lines++;
      at = feed + 1;
    }
    blocks.push({ firstLine, lineCount: lines, text: text.slice(start, separator === -1 ? text.length : separator) });
    if (separator === -1) return blocks;
    start = separator + 1;
    firstLine += lines;
  }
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
  const blocks = coloured ? [{ firstLine: 1, lineCount: countLines(shown), text: shown }] : splitIntoBlocks(shown);
  const last = blocks[blocks.length - 1];
  return { shown, cut, coloured, notice, blocks, lastLine: last.firstLine + last.lineCount - 1 };
}
