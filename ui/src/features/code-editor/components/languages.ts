// Syntax modes by name, or a caller's own list of extensions (a mode plus completion sources).
import { json } from "@codemirror/lang-json";
import { javascript } from "@codemirror/lang-javascript";
import type { Extension } from "@codemirror/state";
import { graphqlLanguageSupport } from "cm6-graphql";

export type CodeLanguage = "json" | "javascript" | "graphql";
export type EditorLanguage = CodeLanguage | readonly Extension[];

const MODES: Record<CodeLanguage, () => Extension> = {
  json: () => json(),
  javascript: () => javascript(),
  // The language alone: the package's bundle would add a schema linter and jump handlers.
  graphql: () => graphqlLanguageSupport(),
};

export function languageExtension(language: EditorLanguage | undefined): Extension {
  if (language === undefined) return [];
  return typeof language === "string" ? MODES[language]() : language;
}
