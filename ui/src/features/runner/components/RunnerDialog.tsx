// The folder runner: plays the folder's saved requests one by one over the workbench and shows
// each step's outcome. Mounted only while open, so every opening starts idle.
import { useMemo, useRef, useState } from "react";
import { runRequest } from "@/features/sending";
import { invoke, listen } from "@/lib/bridge/bridge";
import type { BridgeCalls } from "@/lib/wire";
import { track as recordUsage } from "@/features/updates";
import type { VariableMap } from "@/features/variables";
import type { CookieRecord, FolderNode } from "@/features/workspace";
import { Button, Checkbox, DialogFrame, DialogTitle, IconButton, Input, Play, Square, X } from "@/ui";
import { buildRunList } from "../model/runList";
import { runFolder, type Pipeline, type RunOutcome } from "../model/runFolder";
import { stoppableBridge, type StoppableBridge } from "../model/stoppableBridge";
import type { StepResult } from "../model/stepResult";
import { delayFrom, plural, summarize } from "../model/summary";
import { StepRow } from "./StepRow";
import styles from "./RunnerDialog.module.css";

export interface RunnerDialogProps {
  folder: FolderNode;
  cookieJar: CookieRecord[];
  /** The plain variables in scope for a request node. */
  resolveVariables(nodeId: string): VariableMap;
  /** Called for every step as it completes; awaited before the next request. */
  onStepComplete(step: StepResult): void | Promise<void>;
  onClose(): void;
  /** Secret values in scope for a node: masked in what the runner shows. */
  secretValues?(nodeId: string): string[];
  /** The pipeline of one run, sending through the run's own bridge (which "Parar" stops). */
  pipeline?: (bridge: BridgeCalls) => Pipeline;
  track?(name: string, properties: Record<string, unknown>): void;
}

type Status = "idle" | "running" | "done";

const pageCalls: BridgeCalls = { invoke, listen };
const sendingPipeline = (bridge: BridgeCalls): Pipeline => (request, jar, values) => runRequest(request, jar, values, { track: recordUsage, bridge });

export function RunnerDialog({ folder, cookieJar, resolveVariables, onStepComplete, onClose, secretValues, pipeline = sendingPipeline, track = recordUsage }: RunnerDialogProps) {
  // Built once, from the folder as it stood when the dialog opened.
  const [items] = useState(() => buildRunList(folder));
  const [status, setStatus] = useState<Status>("idle");
  const [steps, setSteps] = useState<(StepResult | undefined)[]>([]);
  const [runningIndex, setRunningIndex] = useState<number | null>(null);
  const [expanded, setExpanded] = useState<ReadonlySet<number>>(() => new Set());
  const [delayMs, setDelayMs] = useState(0);
  const [stopOnFailure, setStopOnFailure] = useState(false);
  const [outcome, setOutcome] = useState<RunOutcome | null>(null);
  const [elapsedMs, setElapsedMs] = useState(0);
  const stopFlag = useRef(false);
  const road = useRef<StoppableBridge | null>(null);
  // What start() reads: the jar and the callbacks of the moment the run starts.
  const latest = useRef({ cookieJar, resolveVariables, onStepComplete, secretValues });
  latest.current = { cookieJar, resolveVariables, onStepComplete, secretValues };
  const running = status === "running";
  const summary = useMemo(() => summarize(steps), [steps]);

  const start = async () => {
    stopFlag.current = false;
    road.current = stoppableBridge(pageCalls);
    setSteps([]);
    setExpanded(new Set());
    setOutcome(null);
    setStatus("running");
    const startedAt = performance.now();
    const result = await runFolder(items, {
      delayMs,
      stopOnFailure,
      cookieJar: latest.current.cookieJar,
      pipeline: pipeline(road.current.bridge),
      resolveVariables: (id) => latest.current.resolveVariables(id),
      secretValues: (id) => latest.current.secretValues?.(id) ?? [],
      isStopRequested: () => stopFlag.current,
      onStepStart: setRunningIndex,
      onStepComplete: async (step, index) => {
        setSteps((current) => Object.assign([...current], { [index]: step }));
        if (step.failed) setExpanded((current) => new Set(current).add(index));
        await latest.current.onStepComplete(step);
      },
    });
    setRunningIndex(null);
    setElapsedMs(Math.round(performance.now() - startedAt));
    setOutcome(result);
    setStatus("done");
    track("collection_run", { requests: result.steps.length, failed: result.steps.filter((step) => step.failed).length, stopped: result.stopped });
  };

  const stop = () => {
    stopFlag.current = true;
    road.current?.stop();
  };

  const toggleRow = (index: number) =>
    setExpanded((current) => {
      const next = new Set(current);
      if (!next.delete(index)) next.add(index);
      return next;
    });

  return (
    <DialogFrame onClose={() => !running && onClose()} className={styles.panel}>
          <header className={styles.header}>
            <Play size={16} aria-hidden="true" className={styles.runIcon} />
            <DialogTitle className={styles.title}>Runner</DialogTitle>
            <span className={styles.folder}>{folder.name}</span>
            <IconButton
              label="Fechar"
              title={running ? "Pare a execução antes de fechar" : "Fechar"}
              icon={<X />}
              size="sm"
              noTooltip
              disabled={running}
              className={styles.close}
              onClick={onClose}
            />
          </header>
          <div className={styles.toolbar}>
            <span className={styles.count}>{plural(items.length, "request")}</span>
            <label className={styles.delay}>
              Atraso entre requests
              <Input
                size="sm"
                type="number"
                min={0}
                step={100}
                className={styles.delayInput}
                value={delayMs}
                disabled={running}
                onChange={(event) => setDelayMs(delayFrom(event.target.value))}
              />
              ms
            </label>
            <Checkbox label="Parar na primeira falha" checked={stopOnFailure} disabled={running} onCheckedChange={setStopOnFailure} />
            <span className={styles.spacer} />
            {running ? (
              <Button variant="destructive" size="sm" onClick={stop}>
                <Square size={12} aria-hidden="true" />
                Parar
              </Button>
            ) : (
              <Button size="sm" disabled={items.length === 0} onClick={() => void start()}>
                <Play size={12} aria-hidden="true" />
                {status === "done" ? "Rodar de novo" : "Rodar"}
              </Button>
            )}
          </div>
          {status !== "idle" && (
            <div className={styles.summary} role="status">
              <span>
                {summary.completed}/{items.length}
              </span>
              {summary.testsTotal > 0 && (
                <span>
                  <span className={styles.passed}>{summary.testsPassed}</span>/{summary.testsTotal} testes passaram
                </span>
              )}
              {summary.failed > 0 && <span className={styles.failed}>{plural(summary.failed, "request")} com falha</span>}
              {status === "done" && <span>{elapsedMs} ms</span>}
              {outcome?.stopped && <span className={styles.stopped}>Interrompido antes do fim</span>}
            </div>
          )}
          <div className={styles.list} role="list" aria-label="Requests">
            {items.length === 0 ? (
              <p className={styles.empty}>Esta pasta não tem requests salvos.</p>
            ) : (
              items.map((item, index) => (
                <StepRow
                  key={item.id}
                  item={item}
                  step={steps[index]}
                  running={runningIndex === index}
                  expanded={expanded.has(index)}
                  onToggle={() => toggleRow(index)}
                />
              ))
            )}
          </div>
          <footer className={styles.footer}>Roda a versão salva de cada request. Variáveis definidas pelos scripts ficam salvas, como num envio normal.</footer>
    </DialogFrame>
  );
}
