// The rules that pick a response: target, key, operator and value, joined by AND or OR.
import { Button, IconButton, Input, Plus, Select, Trash2 } from "@/ui";
import { newRule, type MockResponse, type MockRule, type RuleOperator, type RuleTarget } from "../model/records";
import parts from "./parts.module.css";
import styles from "./RulesEditor.module.css";

const TARGETS: { value: RuleTarget; label: string; keyPlaceholder: string | null }[] = [
  { value: "header", label: "Header", keyPlaceholder: "Authorization" },
  { value: "query", label: "Query param", keyPlaceholder: "page" },
  { value: "param", label: "Route param", keyPlaceholder: "id" },
  { value: "body", label: "Body (JSON path)", keyPlaceholder: "user.role  (vazio = body inteiro)" },
  { value: "cookie", label: "Cookie", keyPlaceholder: "session" },
  { value: "method", label: "Method", keyPlaceholder: null },
  { value: "path", label: "Path", keyPlaceholder: null },
];

const OPERATORS: { value: RuleOperator; label: string }[] = [
  { value: "equals", label: "equals" },
  { value: "notEquals", label: "not equals" },
  { value: "contains", label: "contains" },
  { value: "notContains", label: "not contains" },
  { value: "regex", label: "matches regex" },
  { value: "exists", label: "exists" },
  { value: "notExists", label: "not exists" },
];

export function RulesEditor({ response, onChange }: { response: MockResponse; onChange(values: Partial<MockResponse>): void }) {
  const setRules = (rules: MockRule[]) => onChange({ rules });
  const edit = (id: string, values: Partial<MockRule>) => setRules(response.rules.map((rule) => (rule.id === id ? { ...rule, ...values } : rule)));
  const joiner = response.rulesOperator.toUpperCase();

  return (
    <div className={styles.rules}>
      <div className={styles.intro}>
        <p className={parts.hint}>Esta resposta é servida quando as regras casam. Respostas sem regras são o fallback (default, sequencial ou aleatório).</p>
        {response.rules.length > 1 && (
          <div className={styles.joiner} role="radiogroup" aria-label="Rules operator">
            {(["and", "or"] as const).map((operator) => (
              <button key={operator} type="button" role="radio" aria-checked={response.rulesOperator === operator} title={operator === "and" ? "Todas as regras" : "Qualquer regra"} className={response.rulesOperator === operator ? styles.on : styles.off} onClick={() => onChange({ rulesOperator: operator })}>
                {operator.toUpperCase()}
              </button>
            ))}
          </div>
        )}
      </div>
      {response.rules.map((rule, index) => {
        const target = TARGETS.find((each) => each.value === rule.target) ?? TARGETS[0]!;
        const noValue = rule.operator === "exists" || rule.operator === "notExists";
        return (
          <div key={rule.id} className={styles.rule}>
            <span className={styles.word}>{index === 0 ? "IF" : joiner}</span>
            <Select size="sm" aria-label="Target" className={styles.target} value={rule.target} options={TARGETS} onValueChange={(value) => edit(rule.id, { target: value as RuleTarget })} />
            <Input size="sm" aria-label="Key" className={styles.key} disabled={target.keyPlaceholder === null} placeholder={target.keyPlaceholder ?? "—"} value={target.keyPlaceholder === null ? "" : rule.key} onChange={(event) => edit(rule.id, { key: event.target.value })} />
            <Select size="sm" aria-label="Operator" className={styles.operator} value={rule.operator} options={OPERATORS} onValueChange={(value) => edit(rule.id, { operator: value as RuleOperator })} />
            <Input size="sm" aria-label="Value" className={styles.value} disabled={noValue} placeholder={noValue ? "—" : rule.operator === "regex" ? "^Bearer .+" : "value"} value={noValue ? "" : rule.value} onChange={(event) => edit(rule.id, { value: event.target.value })} />
            <IconButton label="Remove rule" icon={<Trash2 size={12} />} size="sm" onClick={() => setRules(response.rules.filter((each) => each.id !== rule.id))} />
          </div>
        );
      })}
      <div>
        <Button variant="outline" size="sm" onClick={() => setRules([...response.rules, newRule()])}>
          <Plus size={12} />
          Add rule
        </Button>
      </div>
    </div>
  );
}
