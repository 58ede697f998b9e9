// What the detail area shows while there is no server: three ways to begin.
import { Boxes, FilePlus, Upload } from "lucide-react";
import { blankServer, sampleServer } from "../model/starters";
import type { MockServer } from "../model/records";
import styles from "./EmptyScreen.module.css";

interface EmptyScreenProps {
  servers: MockServer[];
  onCreate(server: MockServer, sample: boolean): void;
  onImport(): void;
  importError: string | null;
}

export function EmptyScreen({ servers, onCreate, onImport, importError }: EmptyScreenProps) {
  return (
    <div className={styles.screen}>
      <h1 className={styles.title}>Mock Server</h1>
      <p className={styles.text}>
        Suba APIs falsas em segundos: respostas dinâmicas com templates e faker, regras por header/body/query, recursos CRUD com estado, proxy para a API real com gravação, e chaos para testar falhas.
      </p>
      <div className={styles.choices}>
        <button type="button" className={styles.choice} onClick={() => onCreate(sampleServer(servers), true)}>
          <Boxes size={18} />
          <span className={styles.choiceTitle}>Sample API</span>
          <span className={styles.choiceHint}>Exemplos de tudo</span>
        </button>
        <button type="button" className={styles.choice} onClick={() => onCreate(blankServer(servers), false)}>
          <FilePlus size={18} />
          <span className={styles.choiceTitle}>Blank server</span>
          <span className={styles.choiceHint}>Do zero</span>
        </button>
        <button type="button" className={styles.choice} onClick={onImport}>
          <Upload size={18} />
          <span className={styles.choiceTitle}>Import</span>
          <span className={styles.choiceHint}>OpenAPI · Mockoon</span>
        </button>
      </div>
      {importError && (
        <p className={styles.error} role="alert">
          {importError}
        </p>
      )}
    </div>
  );
}
