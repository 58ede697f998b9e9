// The editor of one route: method, path, addresses and either its responses or its CRUD resource.
import { useState } from "react";
import { Star } from "lucide-react";
import { Button, Copy, IconButton, Input, Plus, Select, Switch, Trash2 } from "@/ui";
import { curlCommand, routeAddress } from "../model/addresses";
import { HTTP_METHODS, type MockMethod, type MockRoute, type MockServer, type ResponseMode } from "../model/records";
import { addResponse, deleteResponse, duplicateResponse, setDefaultResponse } from "../model/responses";
import { statusTone } from "../model/statuses";
import type { MockServerStatus } from "../model/wire";
import { CopyButton } from "./CopyButton";
import { CrudEditor } from "./CrudEditor";
import { ResponseEditor, type ResponseTab } from "./ResponseEditor";
import parts from "./parts.module.css";
import styles from "./RouteEditor.module.css";

const METHOD_OPTIONS = ["ANY", ...HTTP_METHODS].map((method) => ({ value: method, label: method }));

const MODES: { value: ResponseMode; label: string; title: string }[] = [
  { value: "rules", label: "Default", title: "Regras → resposta default" },
  { value: "sequential", label: "Sequential", title: "Regras → alterna em sequência" },
  { value: "random", label: "Random", title: "Regras → resposta aleatória" },
];

type RouteChange = (route: MockRoute) => MockRoute;

interface RouteEditorProps {
  server: MockServer;
  route: MockRoute;
  status: MockServerStatus | undefined;
  onChange(change: RouteChange): void;
}

export function RouteEditor({ server, route, status, onChange }: RouteEditorProps) {
  const [selectedResponseId, setSelectedResponseId] = useState<string | null>(null);
  const [responseTab, setResponseTab] = useState<ResponseTab>("body");
  const [paletteOpen, setPaletteOpen] = useState(false);
  const set = (values: Partial<MockRoute>) => onChange((current) => ({ ...current, ...values }));
  const address = routeAddress(server, route, status);
  const response = route.responses.find((each) => each.id === selectedResponseId) ?? route.responses[0];

  const withSelection = (edit: (current: MockRoute) => { route: MockRoute; selected: string | null } | null) => {
    const result = edit(route);
    if (!result) return;
    onChange(() => result.route);
    setSelectedResponseId(result.selected);
  };

  return (
    <div className={styles.editor}>
      <div className={styles.header}>
        {route.kind === "crud" ? (
          <span className={`${parts.badge} ${parts["method-CRUD"]}`}>CRUD</span>
        ) : (
          <Select size="sm" aria-label="Method" className={styles.method} value={route.method} options={METHOD_OPTIONS} onValueChange={(method) => set({ method: method as MockMethod })} />
        )}
        <div className={styles.pathField}>
          {server.basePath && <span className={styles.base}>{server.basePath.replace(/\/+$/, "")}</span>}
          <Input size="sm" aria-label="Path" className={styles.path} placeholder="/users/:id" value={route.path} onChange={(event) => set({ path: event.target.value })} />
        </div>
        <span className={styles.actions}>
          <CopyButton text={address} title={address}>
            URL
          </CopyButton>
          <CopyButton text={curlCommand(server, route, status)} title="Copy as cURL">
            cURL
          </CopyButton>
          <span title="Enabled">
            <Switch aria-label="Enabled" checked={route.enabled} onCheckedChange={(enabled) => set({ enabled })} />
          </span>
        </span>
      </div>
      <Input size="sm" aria-label="Description" placeholder="Description (optional)" value={route.description} onChange={(event) => set({ description: event.target.value })} />
      <p className={parts.hint}>:param · {"{param}"} · * wildcard</p>

      {route.kind === "crud" ? (
        <CrudEditor server={server} route={route} status={status} onChange={set} />
      ) : (
        <>
          <div className={styles.responseBar} role="toolbar" aria-label="Responses">
            {route.responses.map((each) => (
              <button
                key={each.id}
                type="button"
                className={`${styles.responseButton} ${each.id === response?.id ? styles.responseSelected : ""}`}
                onClick={() => setSelectedResponseId(each.id)}
                aria-pressed={each.id === response?.id}
              >
                <span className={`${parts.mono} ${parts[`tone-${statusTone(each.status)}`]}`}>{each.status}</span>
                <span>{each.name || "Untitled"}</span>
                {each.isDefault && route.responseMode === "rules" && <Star size={11} aria-label="default" className={styles.star} />}
                {each.rules.length > 0 && <span className={styles.ruleCount}>{each.rules.length === 1 ? "1 rule" : `${each.rules.length} rules`}</span>}
              </button>
            ))}
            <IconButton label="Add response" icon={<Plus size={14} />} size="sm" onClick={() => withSelection(addResponse)} />
            <span className={styles.spacer} />
            <div className={styles.modes} role="radiogroup" aria-label="Response mode">
              {MODES.map((mode) => (
                <button key={mode.value} type="button" role="radio" aria-checked={route.responseMode === mode.value} title={mode.title} className={route.responseMode === mode.value ? styles.modeOn : styles.mode} onClick={() => set({ responseMode: mode.value })}>
                  {mode.label}
                </button>
              ))}
            </div>
          </div>
          {response ? (
            <>
              <div className={styles.responseActions}>
                {route.responseMode === "rules" && (
                  <IconButton label="Set as default response" icon={<Star size={12} />} size="sm" disabled={response.isDefault} onClick={() => onChange((current) => setDefaultResponse(current, response.id))} />
                )}
                <IconButton label="Duplicate response" icon={<Copy size={12} />} size="sm" onClick={() => withSelection((current) => duplicateResponse(current, response.id))} />
                <IconButton label="Delete response" icon={<Trash2 size={12} />} size="sm" onClick={() => withSelection((current) => deleteResponse(current, response.id))} />
              </div>
              <ResponseEditor
                response={response}
                tab={responseTab}
                onTab={setResponseTab}
                paletteOpen={paletteOpen}
                onPaletteOpen={setPaletteOpen}
                onChange={(values) => onChange((current) => ({ ...current, responses: current.responses.map((each) => (each.id === response.id ? { ...each, ...values } : each)) }))}
              />
            </>
          ) : (
            <div className={parts.empty}>
              <span>This route has no responses</span>
              <Button size="sm" onClick={() => withSelection(addResponse)}>
                <Plus size={12} />
                Add response
              </Button>
            </div>
          )}
        </>
      )}
    </div>
  );
}
