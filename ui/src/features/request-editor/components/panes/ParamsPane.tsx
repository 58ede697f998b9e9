// Params: the path variables the URL names (keys fixed), then the query parameters, which write the URL's query.
import { KeyValueTable } from "@/features/variable-input";
import { withParams } from "../../model/requestEdits";
import type { PaneProps } from "../editorProps";
import styles from "./panes.module.css";

export function ParamsPane({ request, edit, variables }: PaneProps) {
  const pathVariables = request.pathVariables ?? [];
  return (
    <div className={styles.pane}>
      {pathVariables.length > 0 && (
        <KeyValueTable
          title="Path Variables"
          items={pathVariables}
          onChange={(rows) => edit((current) => ({ ...current, pathVariables: rows }))}
          readOnlyKeys
          {...variables}
        />
      )}
      <KeyValueTable title="Query Parameters" items={request.params ?? []} onChange={(rows) => edit((current) => withParams(current, rows))} {...variables} />
    </div>
  );
}
