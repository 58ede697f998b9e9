// A GraphQL body: the query (60 % of the height) over its JSON variables. No schema is fetched.
import { useEffect, useRef, useState } from "react";
import { CodeEditor, JsonBodyEditor } from "@/features/code-editor";
import type { VariableScopeMap } from "@/features/variables";
import { Check, Copy, IconButton } from "@/ui";
import styles from "./GraphqlBodyEditor.module.css";

const QUERY_SAMPLE = ["query GetUser($id: ID!) {", "  user(id: $id) {", "    id", "    name", "    email", "  }", "}"].join("\n");
const VARIABLES_SAMPLE = ["{", '  "id": "123"', "}"].join("\n");
const COPIED_MS = 2000;

export interface GraphqlBodyEditorProps {
  query: string;
  variablesText: string;
  availableVariables?: VariableScopeMap;
  onQueryChange: (query: string) => void;
  onVariablesChange: (variables: string) => void;
}

export function GraphqlBodyEditor({ query, variablesText, availableVariables, onQueryChange, onVariablesChange }: GraphqlBodyEditorProps) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(timer.current), []);

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(query);
    } catch {
      return; // no clipboard access: no check mark
    }
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };

  return (
    <div className={styles.editor}>
      <section className={styles.query}>
        <header className={styles.header}>
          <span>GraphQL Query</span>
          <IconButton label="Copy query" size="sm" icon={copied ? <Check size={14} /> : <Copy size={14} />} onClick={() => void copy()} />
        </header>
        <div className={styles.code}>
          <CodeEditor value={query} onChange={onQueryChange} language="graphql" placeholder={QUERY_SAMPLE} variables={availableVariables} />
        </div>
      </section>
      <section className={styles.variables}>
        <header className={styles.header}>
          <span>Variables</span>
        </header>
        <div className={styles.code}>
          <JsonBodyEditor value={variablesText} onChange={onVariablesChange} placeholder={VARIABLES_SAMPLE} availableVariables={availableVariables} />
        </div>
      </section>
    </div>
  );
}
