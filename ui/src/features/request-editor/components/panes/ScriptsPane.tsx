// Scripts: the pre-request or post-response script, edited with the pm completions, and a quick reference.
import { CodeEditor, scriptLanguage } from "@/features/code-editor";
import type { ScriptKind } from "@/features/scripting";
import type { PaneProps } from "../editorProps";
import styles from "./ScriptsPane.module.css";

interface ScriptText {
  label: string;
  field: "preRequestScript" | "postRequestScript";
  line: string;
  placeholder: string;
  reference: [string, string][];
}

const SCRIPTS: Record<ScriptKind, ScriptText> = {
  pre: {
    label: "Pre-request",
    field: "preRequestScript",
    line: "Runs before the request is sent. Modify headers, set dynamic variables, etc.",
    placeholder: [
      "// Add a header with the current time",
      'pm.request.headers.add({ key: "X-Request-Time", value: new Date().toISOString() });',
      "",
      "// Set a variable for this request",
      'pm.variables.set("requestId", Date.now().toString());',
    ].join("\n"),
    reference: [
      ["pm.variables.get(key)", "Read a variable"],
      ["pm.variables.set(key, val)", "Set a variable"],
      ["pm.request.headers.add({key, value})", "Add a header"],
      ["pm.request.headers.upsert({key, value})", "Add or update header"],
      ["pm.request.headers.remove(key)", "Remove a header"],
      ["pm.request.url", "Request URL"],
    ],
  },
  post: {
    label: "Post-response",
    field: "postRequestScript",
    line: "Runs after the response is received. Run assertions, extract data for other requests, etc.",
    placeholder: [
      'pm.test("Status is 200", () => {',
      "  pm.expect(pm.response.status).to.equal(200);",
      "});",
      "",
      "// Keep a field of the JSON body for the next requests",
      'pm.variables.set("userId", pm.response.json().id);',
    ].join("\n"),
    reference: [
      ["pm.response.status", "HTTP status code"],
      ["pm.response.json()", "Response body as JSON"],
      ["pm.response.text()", "Response body as text"],
      ["pm.response.headers.get(key)", "Response header"],
      ["pm.test(name, fn)", "Declare a test"],
      ["pm.expect(val).to.equal(x)", "Assertion"],
    ],
  },
};

interface ScriptsPaneProps extends PaneProps {
  kind: ScriptKind;
  onKindChange: (kind: ScriptKind) => void;
}

export function ScriptsPane({ request, edit, kind, onKindChange }: ScriptsPaneProps) {
  const script = SCRIPTS[kind];
  return (
    <div className={styles.pane}>
      <div className={styles.top}>
        <div className={styles.switch} role="radiogroup" aria-label="Script">
          {(["pre", "post"] as const).map((each) => (
            <button key={each} type="button" role="radio" aria-checked={kind === each} className={styles.choice} onClick={() => onKindChange(each)}>
              {SCRIPTS[each].label}
            </button>
          ))}
        </div>
        <p className={styles.line}>{script.line}</p>
      </div>
      <section className={styles.box}>
        <header className={styles.boxHeader}>
          <span>JavaScript</span>
          <span className={styles.hint}>
            Type <code>pm.</code> for suggestions
          </span>
        </header>
        <div className={styles.code}>
          <CodeEditor
            key={kind}
            value={request[script.field] ?? ""}
            onChange={(text) => edit((current) => ({ ...current, [script.field]: text }))}
            language={scriptLanguage(kind)}
            placeholder={script.placeholder}
          />
        </div>
      </section>
      <section className={styles.reference} aria-label="Quick reference">
        <h4 className={styles.referenceTitle}>Quick reference</h4>
        <dl className={styles.grid}>
          {script.reference.map(([code, description]) => (
            <div key={code} className={styles.entry}>
              <dt>
                <code>{code}</code>
              </dt>
              <dd>— {description}</dd>
            </div>
          ))}
        </dl>
      </section>
    </div>
  );
}
