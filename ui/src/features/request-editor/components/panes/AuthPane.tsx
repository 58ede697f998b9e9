// Auth: the type and the fields of the chosen type; switching the type keeps every field.
import type { Auth } from "@/features/workspace";
import { Input, Select } from "@/ui";
import type { PaneProps } from "../editorProps";
import { FieldRow } from "./FieldRow";
import styles from "./panes.module.css";

const AUTH_TYPES = [
  { value: "none", label: "No Auth" },
  { value: "bearer", label: "Bearer Token" },
  { value: "basic", label: "Basic Auth" },
  { value: "apikey", label: "API Key" },
  { value: "digest", label: "Digest Auth" },
];

const PLACEMENTS = [
  { value: "header", label: "Header" },
  { value: "query", label: "Query Params" },
];

type TextField = Exclude<keyof Auth, "type" | "apiKeyIn">;

export function AuthPane({ request, edit }: PaneProps) {
  const auth = request.auth ?? { type: "none" };
  const set = (change: Partial<Auth>) => edit((current) => ({ ...current, auth: { ...auth, ...change } }));
  const text = (field: TextField, label: string, options: { placeholder?: string; secret?: boolean } = {}) => (
    <FieldRow label={label}>
      {(id) => (
        <Input
          id={id}
          type={options.secret ? "password" : "text"}
          placeholder={options.placeholder}
          value={auth[field] ?? ""}
          onChange={(event) => set({ [field]: event.target.value })}
        />
      )}
    </FieldRow>
  );

  return (
    <div className={styles.pane}>
      <h3 className={styles.heading}>Authorization</h3>
      <FieldRow label="Auth Type">
        {(id) => <Select id={id} aria-label="Auth Type" value={auth.type} options={AUTH_TYPES} onValueChange={(type) => set({ type })} />}
      </FieldRow>
      {auth.type === "none" && <p className={styles.note}>No authorization header will be sent.</p>}
      {auth.type === "bearer" && (
        <FieldRow label="Token">
          {(id) => (
            <textarea
              id={id}
              className={styles.textarea}
              rows={4}
              placeholder="eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9..."
              value={auth.bearerToken ?? ""}
              onChange={(event) => set({ bearerToken: event.target.value })}
            />
          )}
        </FieldRow>
      )}
      {auth.type === "basic" && (
        <>
          {text("basicUsername", "Username")}
          {text("basicPassword", "Password", { secret: true })}
        </>
      )}
      {auth.type === "apikey" && (
        <>
          {text("apiKeyKey", "Key", { placeholder: "e.g. X-API-Key" })}
          {text("apiKeyValue", "Value", { placeholder: "Your API key" })}
          <FieldRow label="Add to">
            {(id) => (
              <Select
                id={id}
                aria-label="Add to"
                value={auth.apiKeyIn ?? "header"}
                options={PLACEMENTS}
                onValueChange={(apiKeyIn) => set({ apiKeyIn: apiKeyIn as Auth["apiKeyIn"] })}
              />
            )}
          </FieldRow>
        </>
      )}
      {auth.type === "digest" && (
        <>
          {text("digestUsername", "Username")}
          {text("digestPassword", "Password", { secret: true })}
        </>
      )}
    </div>
  );
}
