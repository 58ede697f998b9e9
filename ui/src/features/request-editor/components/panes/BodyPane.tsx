// Body: one button per body type, and the pane of the chosen type. JSON, GraphQL and raw share
// bodyContent; the two form tables share bodyParams.
import { JsonBodyEditor } from "@/features/code-editor";
import { KeyValueTable } from "@/features/variable-input";
import type { BodyType } from "@/features/workspace";
import { withBodyType } from "../../model/requestEdits";
import type { PaneProps } from "../editorProps";
import { GraphqlBodyEditor } from "./GraphqlBodyEditor";
import styles from "./panes.module.css";

const BODY_TYPES: { type: BodyType; label: string }[] = [
  { type: "none", label: "None" },
  { type: "json", label: "Json" },
  { type: "graphql", label: "GraphQL" },
  { type: "form-data", label: "Form-data" },
  { type: "x-www-form-urlencoded", label: "x-www-form" },
  { type: "raw", label: "Raw" },
];

export function BodyPane({ request, edit, variables }: PaneProps) {
  const setContent = (bodyContent: string) => edit((current) => ({ ...current, bodyContent }));
  const setRows = (bodyParams: typeof request.bodyParams) => edit((current) => ({ ...current, bodyParams }));
  const { availableVariables, activeCollectionId, onVariableCreate } = variables;

  return (
    <div className={styles.bodyPane}>
      <div className={styles.segments} role="radiogroup" aria-label="Body type">
        {BODY_TYPES.map(({ type, label }) => (
          <button
            key={type}
            type="button"
            role="radio"
            aria-checked={request.bodyType === type}
            className={styles.segment}
            onClick={() => edit((current) => withBodyType(current, type))}
          >
            {label}
          </button>
        ))}
      </div>
      <div className={styles.bodyContent}>
        {request.bodyType === "none" && <p className={styles.emptyText}>This request does not have a body.</p>}
        {request.bodyType === "json" && (
          <JsonBodyEditor
            value={request.bodyContent ?? ""}
            onChange={setContent}
            availableVariables={availableVariables}
            activeCollectionId={activeCollectionId}
            onVariableCreate={onVariableCreate}
          />
        )}
        {request.bodyType === "graphql" && (
          <GraphqlBodyEditor
            query={request.bodyContent ?? ""}
            variablesText={request.graphqlVariables ?? "{}"}
            availableVariables={availableVariables}
            onQueryChange={setContent}
            onVariablesChange={(graphqlVariables) => edit((current) => ({ ...current, graphqlVariables }))}
          />
        )}
        {request.bodyType === "raw" && (
          <textarea
            aria-label="Raw body"
            className={`${styles.textarea} ${styles.raw}`}
            placeholder="Enter raw text here..."
            value={request.bodyContent ?? ""}
            onChange={(event) => setContent(event.target.value)}
          />
        )}
        {request.bodyType === "form-data" && (
          <div className={styles.pane}>
            <KeyValueTable title="Multipart Form Data" items={request.bodyParams ?? []} onChange={setRows} allowFiles {...variables} />
          </div>
        )}
        {request.bodyType === "x-www-form-urlencoded" && (
          <div className={styles.pane}>
            <KeyValueTable title="Form UrlEncoded Params" items={request.bodyParams ?? []} onChange={setRows} {...variables} />
          </div>
        )}
      </div>
    </div>
  );
}
