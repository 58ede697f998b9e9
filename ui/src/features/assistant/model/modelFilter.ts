// The model field's list: the loaded names that hold every typed word, at most a hundred shown.

export const SHOWN_MODELS = 100;

export interface ModelMatches {
  shown: string[];
  /** How many more matched than are shown. */
  more: number;
}

export function matchModels(names: readonly string[], typed: string): ModelMatches {
  const words = typed.toLowerCase().split(/\s+/).filter(Boolean);
  const matching = names.filter((name) => {
    const lower = name.toLowerCase();
    return words.every((word) => lower.includes(word));
  });
  return { shown: matching.slice(0, SHOWN_MODELS), more: Math.max(0, matching.length - SHOWN_MODELS) };
}
