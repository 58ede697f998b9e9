// The server's settings: general, proxy fallback and recording, chaos, and share & manage.
import type { ReactNode } from "react";
import { KeyValueTable } from "@/features/variable-input";
import { Button, Copy, Download, Input, Switch, Trash2 } from "@/ui";
import { downloadText } from "../api/files";
import type { MockServer } from "../model/records";
import { wholeNumber } from "../model/statuses";
import { exportFileName, exportText } from "../model/storeText";
import { useMocks } from "../state/MockProvider";
import { PortSetting } from "./PortSetting";
import parts from "./parts.module.css";
import styles from "./SettingsTab.module.css";

function Labelled({ label, hint, children }: { label: string; hint?: string; children: ReactNode }) {
  return (
    <label className={parts.label}>
      <span>{label}</span>
      {children}
      {hint && <span className={styles.fieldHint}>{hint}</span>}
    </label>
  );
}

export function SettingsTab({ server, onDuplicate, onDelete }: { server: MockServer; onDuplicate(): void; onDelete(): void }) {
  const { updateServer } = useMocks();
  const change = (values: Partial<MockServer>) => updateServer(server.id, values);
  const chaos = (values: Partial<MockServer["chaos"]>) => updateServer(server.id, (current) => ({ ...current, chaos: { ...current.chaos, ...values } }));

  return (
    <div className={styles.settings}>
      <section className={parts.section} aria-label="General">
        <h3 className={parts.sectionTitle}>General</h3>
        <div className={styles.grid}>
          <Labelled label="Name">
            <Input value={server.name} onChange={(event) => change({ name: event.target.value })} />
          </Labelled>
          <Labelled label="Port">
            <PortSetting key={server.id} port={server.port} onChange={(port) => change({ port })} />
          </Labelled>
          <Labelled label="Base path">
            <Input value={server.basePath} placeholder="/api/v1" onChange={(event) => change({ basePath: event.target.value })} />
          </Labelled>
          <Labelled label="Latency (ms)" hint="Somada a todas as respostas">
            <Input type="number" min={0} value={server.latencyMs} onChange={(event) => change({ latencyMs: Math.max(0, wholeNumber(event.target.value)) })} />
          </Labelled>
        </div>
        <span className={parts.label}>Global response headers</span>
        <KeyValueTable title="Headers" items={server.headers} onChange={(headers) => change({ headers })} />
        <div className={styles.switches}>
          <Switch label="Automatic CORS (incl. preflight)" checked={server.cors} onCheckedChange={(cors) => change({ cors })} />
          <Switch label="Start when the app opens" checked={server.autoStart} onCheckedChange={(autoStart) => change({ autoStart })} />
          <Switch label="Expose on local network (0.0.0.0)" checked={server.exposeLan} onCheckedChange={(exposeLan) => change({ exposeLan })} />
        </div>
        {server.exposeLan && <p className={parts.warning}>Outros dispositivos da rede (ex.: celular testando o app) poderão acessar este mock.</p>}
      </section>

      <section className={parts.section} aria-label="Proxy fallback & recording">
        <div className={styles.sectionHead}>
          <h3 className={parts.sectionTitle}>Proxy fallback &amp; recording</h3>
          <Switch aria-label="Proxy fallback" checked={server.proxyEnabled} onCheckedChange={(proxyEnabled) => change({ proxyEnabled })} />
        </div>
        <p className={parts.hint}>Requisições sem rota são encaminhadas para a API real. Mocke só o que ainda não existe.</p>
        {server.proxyEnabled && (
          <>
            <Labelled label="Target URL">
              <Input value={server.proxyTarget} placeholder="https://api.example.com" onChange={(event) => change({ proxyTarget: event.target.value })} />
            </Labelled>
            <Switch label="Record: salvar automaticamente cada resposta do proxy como rota" checked={server.record} onCheckedChange={(record) => change({ record })} />
          </>
        )}
      </section>

      <section className={parts.section} aria-label="Chaos engineering">
        <div className={styles.sectionHead}>
          <h3 className={parts.sectionTitle}>Chaos engineering</h3>
          <Switch aria-label="Chaos engineering" checked={server.chaos.enabled} onCheckedChange={(enabled) => chaos({ enabled })} />
        </div>
        <p className={parts.hint}>Injete falhas e latência aleatória para testar retries, timeouts e estados de erro.</p>
        {server.chaos.enabled && (
          <div className={styles.grid}>
            <Labelled label={`Error rate · ${server.chaos.errorRate}%`}>
              <input type="range" min={0} max={100} value={server.chaos.errorRate} className={styles.slider} onChange={(event) => chaos({ errorRate: wholeNumber(event.target.value) })} />
            </Labelled>
            <Labelled label="Error status">
              <Input type="number" value={server.chaos.errorStatus} onChange={(event) => chaos({ errorStatus: wholeNumber(event.target.value) || 500 })} />
            </Labelled>
            <Labelled label="Jitter (ms)">
              <Input type="number" min={0} value={server.chaos.jitterMs} onChange={(event) => chaos({ jitterMs: Math.max(0, wholeNumber(event.target.value)) })} />
            </Labelled>
          </div>
        )}
      </section>

      <section className={parts.section} aria-label="Share & manage">
        <h3 className={parts.sectionTitle}>Share &amp; manage</h3>
        <div className={parts.row}>
          <Button variant="outline" size="sm" onClick={() => downloadText(exportFileName(server.name), exportText(server), "application/json")}>
            <Download size={12} />
            Export JSON
          </Button>
          <Button variant="outline" size="sm" onClick={onDuplicate}>
            <Copy size={12} />
            Duplicate
          </Button>
          <Button variant="destructive" size="sm" onClick={onDelete}>
            <Trash2 size={12} />
            Delete server
          </Button>
        </div>
      </section>
    </div>
  );
}
