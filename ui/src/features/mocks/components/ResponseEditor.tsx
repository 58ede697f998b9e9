// One response: status, name, latency, fault and templating, then its body, headers and rules.
import { KeyValueTable } from "@/features/variable-input";
import { Input, Select, Switch, Tab, TabList, Tabs } from "@/ui";
import type { MockResponse, NetworkFault } from "../model/records";
import { presetLabel, STATUS_PRESETS, wholeNumber } from "../model/statuses";
import { BodyEditor } from "./BodyEditor";
import { RulesEditor } from "./RulesEditor";
import parts from "./parts.module.css";
import styles from "./ResponseEditor.module.css";

export type ResponseTab = "body" | "headers" | "rules";

const PRESET_OPTIONS = STATUS_PRESETS.map(([status, label]) => ({ value: String(status), label }));
const FAULT_OPTIONS = [
  { value: "none", label: "No fault" },
  { value: "drop", label: "Drop connection" },
  { value: "hang", label: "Never respond" },
];

interface ResponseEditorProps {
  response: MockResponse;
  tab: ResponseTab;
  onTab(tab: ResponseTab): void;
  paletteOpen: boolean;
  onPaletteOpen(open: boolean): void;
  onChange(values: Partial<MockResponse>): void;
}

const counted = (label: string, n: number) => (n > 0 ? `${label} (${n})` : label);

export function ResponseEditor({ response, tab, onTab, paletteOpen, onPaletteOpen, onChange }: ResponseEditorProps) {
  return (
    <div className={styles.response}>
      <div className={styles.fields}>
        <label className={parts.label}>
          <span>Status</span>
          <span className={parts.row}>
            <Input size="sm" type="number" min={100} max={599} className={styles.status} value={response.status} onChange={(event) => onChange({ status: wholeNumber(event.target.value) })} />
            <Select size="sm" aria-label="Status preset" className={styles.preset} value={presetLabel(response.status) ? String(response.status) : ""} placeholder="Preset" options={PRESET_OPTIONS} onValueChange={(value) => onChange({ status: Number(value) })} />
          </span>
        </label>
        <label className={`${parts.label} ${styles.name}`}>
          <span>Name</span>
          <Input size="sm" placeholder={presetLabel(response.status) ?? "Response name"} value={response.name} onChange={(event) => onChange({ name: event.target.value })} />
        </label>
        <label className={parts.label}>
          <span>Latency (ms)</span>
          <Input size="sm" type="number" min={0} className={styles.latency} value={response.latencyMs} onChange={(event) => onChange({ latencyMs: Math.max(0, wholeNumber(event.target.value)) })} />
        </label>
        <label className={parts.label}>
          <span>Network fault</span>
          <Select size="sm" aria-label="Network fault" value={response.fault} options={FAULT_OPTIONS} onValueChange={(fault) => onChange({ fault: fault as NetworkFault })} />
        </label>
        <span className={styles.templating} title="Processa {{ }} no body e headers">
          <Switch label="Templating" checked={response.templating} onCheckedChange={(templating) => onChange({ templating })} />
        </span>
      </div>
      <div className={styles.tabs}>
        <Tabs value={tab} onValueChange={(value) => onTab(value as ResponseTab)}>
          <TabList aria-label="Response">
            <Tab value="body">Body</Tab>
            <Tab value="headers">{counted("Headers", response.headers.length)}</Tab>
            <Tab value="rules">{counted("Rules", response.rules.length)}</Tab>
          </TabList>
        </Tabs>
        {tab === "body" && (
          <span className={styles.bodyType}>
            <span className={response.bodyType === "inline" ? styles.on : undefined}>Inline</span>
            <Switch aria-label="File body" checked={response.bodyType === "file"} onCheckedChange={(file) => onChange({ bodyType: file ? "file" : "inline" })} />
            <span className={response.bodyType === "file" ? styles.on : undefined}>File</span>
          </span>
        )}
      </div>
      {tab === "body" &&
        (response.bodyType === "file" ? (
          <label className={parts.label}>
            <span>File path</span>
            <Input size="sm" placeholder="C:\Users\me\Pictures\photo.png" value={response.filePath} onChange={(event) => onChange({ filePath: event.target.value })} />
            <span className={parts.hint}>Servido como binário (imagens, PDFs, etc). Content-Type inferido pela extensão. Aceita templates, ex.: ./files/{"{{request.params.name}}"}.json</span>
          </label>
        ) : (
          <BodyEditor body={response.body} templating={response.templating} paletteOpen={paletteOpen} onPaletteOpen={onPaletteOpen} onChange={(body) => onChange({ body })} />
        ))}
      {tab === "headers" && <KeyValueTable title="Response headers" items={response.headers} onChange={(headers) => onChange({ headers })} />}
      {tab === "rules" && <RulesEditor response={response} onChange={onChange} />}
    </div>
  );
}
