// Pick which literal values become variables, name them, and rewrite the request.
import { useState } from "react";
import { track } from "@/features/updates";
import type { HttpRequest } from "@/features/workspace";
import { Button, Checkbox, Input } from "@/ui";
import { applyExtraction, displayValue, type ExtractionCandidate, type ExtractionSelection } from "../model/extraction";
import styles from "./LocalHelpers.module.css";

export interface ExtractionViewProps {
  request: HttpRequest;
  candidates: readonly ExtractionCandidate[];
  onRequestChange: (request: HttpRequest) => void;
  /** Adds the variable to the workspace's global variables. */
  onCreateVariable: (name: string, value: string) => void;
  onBack: () => void;
}

/** The chosen names, an emptied field falling back to the suggestion; candidates left without a name are dropped. */
function chosenSelections(candidates: readonly ExtractionCandidate[], selected: ReadonlySet<string>, names: Readonly<Record<string, string>>) {
  const selections: ExtractionSelection[] = [];
  for (const candidate of candidates) {
    if (!selected.has(candidate.value)) continue;
    const typed = names[candidate.value] ?? "";
    const name = (typed === "" ? candidate.suggestedName : typed).trim();
    if (name !== "") selections.push({ ...candidate, name });
  }
  return selections;
}

/**
 * Mount it afresh (a new key) each time it opens: the selection and names start from the candidates.
 * They are kept by value, which is unique among candidates and survives the candidates being recomputed.
 */
export function ExtractionView({ request, candidates, onRequestChange, onCreateVariable, onBack }: ExtractionViewProps) {
  const [selected, setSelected] = useState<ReadonlySet<string>>(() => new Set(candidates.map((c) => c.value)));
  const [names, setNames] = useState<Record<string, string>>(() =>
    Object.fromEntries(candidates.map((c) => [c.value, c.suggestedName])),
  );
  const [applied, setApplied] = useState<string[] | null>(null);

  const toggle = (value: string, on: boolean) =>
    setSelected((current) => {
      const next = new Set(current);
      if (on) next.add(value);
      else next.delete(value);
      return next;
    });

  const apply = () => {
    const selections = chosenSelections(candidates, selected, names);
    if (selections.length === 0) return;
    const result = applyExtraction(request, selections);
    for (const variable of result.created) onCreateVariable(variable.key, variable.value);
    onRequestChange(result.request);
    track("ai_variables_extracted", { count: selections.length });
    setApplied(selections.map((s) => s.name));
  };

  if (applied)
    return (
      <div className={styles.view}>
        <p className={styles.success} role="status">
          {`${applied.length} variável(is) aplicada(s): ${applied.map((name) => `{{${name}}}`).join(", ")}. As novas foram criadas no escopo global — ajuste os valores em Variables quando precisar.`}
        </p>
        <div className={styles.actions}>
          <Button size="sm" variant="outline" onClick={onBack}>
            Voltar
          </Button>
        </div>
      </div>
    );

  const selectedCount = candidates.filter((c) => selected.has(c.value)).length;
  return (
    <div className={styles.view}>
      <p className={styles.note}>
        Selecione o que virar variável. Os valores são preservados; a requisição passa a referenciar{" "}
        <code className={styles.code}>{"{{nome}}"}</code>.
      </p>
      <ul className={styles.candidates} aria-label="Valores encontrados">
        {candidates.map((candidate) => (
          <li key={candidate.value} className={styles.candidate}>
            <Checkbox
              checked={selected.has(candidate.value)}
              onCheckedChange={(on) => toggle(candidate.value, on === true)}
              aria-label={`Extrair ${candidate.locations.join(" · ")}`}
            />
            <div className={styles.candidateBody}>
              <div className={styles.nameLine}>
                <span className={styles.brace}>{"{{"}</span>
                <Input
                  size="sm"
                  className={styles.nameInput}
                  aria-label={`Nome para ${candidate.locations.join(" · ")}`}
                  value={names[candidate.value] ?? candidate.suggestedName}
                  onChange={(event) => setNames((current) => ({ ...current, [candidate.value]: event.target.value }))}
                />
                <span className={styles.brace}>{"}}"}</span>
                {candidate.existingName !== undefined && <span className={styles.badge}>já existe</span>}
                {candidate.sensitive && <span className={`${styles.badge} ${styles.secret}`}>segredo</span>}
              </div>
              <code className={styles.value}>{displayValue(candidate)}</code>
              <span className={styles.locations}>{candidate.locations.join(" · ")}</span>
            </div>
          </li>
        ))}
      </ul>
      <div className={styles.actions}>
        <Button size="sm" onClick={apply} disabled={selectedCount === 0}>
          {`Aplicar ${selectedCount}`}
        </Button>
        <Button size="sm" variant="ghost" onClick={onBack}>
          Cancelar
        </Button>
        <span className={styles.hint}>Não envia nada para a IA</span>
      </div>
    </div>
  );
}
