// The GraphQL body editor on its own, in its states: empty (both placeholders), a query with
// resolved and unknown references, and variables that do not parse. Each keeps its edits.
import { useState } from "react";
import { GraphqlBodyEditor } from "@/features/request-editor";
import type { VariableScopeMap } from "@/features/variables";
import styles from "./request-editor.module.css";

export const title = "GraphQL body";

const VARIABLES: VariableScopeMap = {
  userId: { value: "42", folderId: "folder-1", id: "v1", source: "folder", secret: false },
  token: { value: "s3cr3t", folderId: "env-1", id: "v2", source: "environment", secret: true },
};

const QUERY = `# The signed-in user's latest orders
query Orders($first: Int = 10, $status: Status) {
  user(id: "{{userId}}") {
    name
    orders(first: $first, status: $status) @include(if: true) {
      ...OrderParts
    }
  }
}

fragment OrderParts on Order {
  id
  total
  placedAt
}`;

function Sample({ label, query, variables }: { label: string; query: string; variables: string }) {
  const [current, setCurrent] = useState({ query, variables });
  return (
    <div className={styles.sample} data-sample={label}>
      <span className={styles.label}>{label}</span>
      <div className={styles.frame}>
        <GraphqlBodyEditor
          query={current.query}
          variablesText={current.variables}
          availableVariables={VARIABLES}
          onQueryChange={(next) => setCurrent((was) => ({ ...was, query: next }))}
          onVariablesChange={(next) => setCurrent((was) => ({ ...was, variables: next }))}
        />
      </div>
    </div>
  );
}

export function Section() {
  return (
    <div className={styles.samples}>
      <Sample label="Empty: the sample query and variables as placeholders" query="" variables="" />
      <Sample label="A query with a fragment, a directive and references" query={QUERY} variables={'{\n  "first": 5,\n  "status": "OPEN",\n  "auth": "{{token}}",\n  "trace": "{{traceId}}"\n}'} />
      <Sample label="Variables that do not parse (sent as {})" query={'{ user(id: "7") { name } }'} variables={'{\n  "id": 7,\n}'} />
    </div>
  );
}
