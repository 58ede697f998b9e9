// One request of the run: its mark, method and path, and once run its figures and details.
import { Check, ChevronDown, ChevronRight, Spinner, X } from "@/ui";
import type { RunItem } from "../model/runList";
import { passedTests, type StepResult } from "../model/stepResult";
import { statusText, statusTone, variableList } from "../model/summary";
import styles from "./RunnerDialog.module.css";

interface StepRowProps {
  item: RunItem;
  step: StepResult | undefined;
  running: boolean;
  expanded: boolean;
  onToggle(): void;
}

function Mark({ step, running }: Pick<StepRowProps, "step" | "running">) {
  if (running) return <Spinner className={styles.mark} />;
  if (!step) return <span className={styles.pendingDot} aria-label="Pendente" />;
  return step.failed ? <X size={14} className={styles.failMark} aria-label="Falhou" /> : <Check size={14} className={styles.passMark} aria-label="Passou" />;
}

const methodColor = (method: string) => `var(--method-${method.toLowerCase()}, var(--fg-muted))`;

export function StepRow({ item, step, running, expanded, onToggle }: StepRowProps) {
  const method = item.request.method.toUpperCase();
  const tests = step?.testResults ?? [];
  const heading = (
    <>
      <Mark step={step} running={running} />
      <span className={styles.method} style={{ color: methodColor(method) }}>
        {method}
      </span>
      <span className={styles.rowName}>
        {item.path && <span className={styles.path}>{item.path} / </span>}
        {item.name}
      </span>
      {step && (
        <>
          {tests.length > 0 && (
            <span className={tests.some((t) => !t.passed) ? styles.failed : styles.muted}>
              {passedTests(step)}/{tests.length} testes
            </span>
          )}
          <span className={styles[statusTone(step)]}>{statusText(step)}</span>
          <span className={styles.muted}>{step.timeMs} ms</span>
          {expanded ? <ChevronDown size={14} aria-hidden="true" /> : <ChevronRight size={14} aria-hidden="true" />}
        </>
      )}
    </>
  );
  return (
    <div role="listitem" className={styles.item}>
      {step ? (
        <button type="button" className={styles.row} aria-expanded={expanded} onClick={onToggle}>
          {heading}
        </button>
      ) : (
        <div className={styles.row}>{heading}</div>
      )}
      {step && expanded && <StepDetails step={step} />}
    </div>
  );
}

function StepDetails({ step }: { step: StepResult }) {
  const changed = Object.keys(step.changes);
  return (
    <div className={styles.details}>
      {step.error && <p className={styles.failed}>{step.error}</p>}
      {step.scriptError && <p className={styles.failed}>Script: {step.scriptError}</p>}
      {step.unresolvedVariables.length > 0 && (
        <p className={styles.warning}>Variável não resolvida: {variableList(step.unresolvedVariables)}</p>
      )}
      {step.testResults.map((test, index) => (
        <p key={index} className={styles.test}>
          {test.passed ? <Check size={12} className={styles.passMark} aria-label="Passou" /> : <X size={12} className={styles.failMark} aria-label="Falhou" />}
          <span>{test.name}</span>
          {test.error && <span className={styles.failed}>{test.error}</span>}
        </p>
      ))}
      {changed.length > 0 && <p className={styles.muted}>Definiu: {variableList(changed)}</p>}
      {step.testResults.length === 0 && !step.error && !step.scriptError && <p className={styles.muted}>Sem testes neste request.</p>}
    </div>
  );
}
