// The editor of a CRUD resource: its endpoints, id field and initial data.
import { CodeEditor } from "@/features/code-editor";
import { Button, Check, Input, RefreshCw, WrapText } from "@/ui";
import { routeAddress } from "../model/addresses";
import { indentedJson } from "../model/format";
import type { MockRoute, MockServer } from "../model/records";
import type { MockServerStatus } from "../model/wire";
import { useMocks } from "../state/MockProvider";
import { useFlag } from "../state/useFlag";
import parts from "./parts.module.css";
import styles from "./CrudEditor.module.css";

const DATA_PLACEHOLDER = '[\n  { "id": 1, "title": "First" }\n]';

function isJsonList(text: string): boolean {
  try {
    return Array.isArray(JSON.parse(text.trim() === "" ? "[]" : text));
  } catch {
    return false;
  }
}

interface CrudEditorProps {
  server: MockServer;
  route: MockRoute;
  status: MockServerStatus | undefined;
  onChange(values: Partial<MockRoute>): void;
}

export function CrudEditor({ server, route, status, onChange }: CrudEditorProps) {
  const { resetState } = useMocks();
  const [reset, markReset] = useFlag(1500);
  const byId = `${route.path}/:${route.crudIdField || "id"}`;
  const endpoints = [
    ["GET", route.path, "Lista · filtros ?campo=valor, ?q=, _sort, _order, _page, _limit"],
    ["POST", route.path, "Cria (id gerado automaticamente)"],
    ["GET", byId, "Busca por id"],
    ["PUT", byId, "Substitui"],
    ["PATCH", byId, "Atualiza parcialmente"],
    ["DELETE", byId, "Remove"],
  ];

  return (
    <div className={styles.crud}>
      <div className={styles.top}>
        <ul className={styles.endpoints}>
          {endpoints.map(([method, path, description]) => (
            <li key={`${method} ${path}`} className={styles.endpoint}>
              <span className={`${styles.method} ${parts[`method-${method}`]}`}>{method}</span>
              <span className={parts.mono}>{path}</span>
              <span className={parts.hint}>{description}</span>
            </li>
          ))}
        </ul>
        <div className={styles.side}>
          <label className={parts.label}>
            <span>ID field</span>
            <Input size="sm" placeholder="id" value={route.crudIdField} onChange={(event) => onChange({ crudIdField: event.target.value })} />
          </label>
          <Button
            variant="outline"
            size="sm"
            title="Restaura os dados iniciais e zera contadores"
            disabled={!status?.running}
            onClick={() => {
              resetState(server.id);
              markReset();
            }}
          >
            {reset ? <Check size={12} /> : <RefreshCw size={12} />}
            Reset data
          </Button>
        </div>
      </div>
      <div className={styles.dataHead}>
        <span className={parts.sectionTitle}>Initial data</span>
        <Button variant="ghost" size="sm" onClick={() => onChange({ crudData: indentedJson(route.crudData) ?? route.crudData })}>
          <WrapText size={12} />
          Format
        </Button>
        {!isJsonList(route.crudData) && <span className={parts.warning}>precisa ser um array JSON</span>}
      </div>
      <div className={styles.code}>
        <CodeEditor value={route.crudData} onChange={(crudData) => onChange({ crudData })} language="json" placeholder={DATA_PLACEHOLDER} />
      </div>
      <p className={parts.hint}>
        Alterações no estado ficam em memória · editar aqui reinicia os dados · <span className={parts.mono}>{routeAddress(server, route, status)}</span>
      </p>
    </div>
  );
}
