// The request's local helpers: cards that open the diagnosis and the variable extraction.
import { useMemo, useState } from "react";
import type { ResponseRecord } from "@/features/sending";
import type { VariableMap } from "@/features/variables";
import type { HttpRequest } from "@/features/workspace";
import { ArrowLeft, IconButton } from "@/ui";
import { checkRequest } from "../model/checkRequest";
import { findExtractionCandidates } from "../model/extraction";
import { DiagnosisList } from "./DiagnosisList";
import { ExtractionView } from "./ExtractionView";
import styles from "./LocalHelpers.module.css";

export interface RequestHelpersPanelProps {
  request: HttpRequest;
  response: ResponseRecord | null | undefined;
  /** Name → value of the variables of the request's scopes. */
  variables: VariableMap;
  /** Names no new variable may take besides the map's, such as disabled globals. */
  reservedNames: readonly string[];
  onRequestChange: (request: HttpRequest) => void;
  onCreateVariable: (name: string, value: string) => void;
}

type View = "home" | "extract" | "diagnose";

const TITLES: Record<View, string> = { home: "Assistente", extract: "Extrair variáveis", diagnose: "Diagnóstico" };

export function RequestHelpersPanel({ request, response, variables, reservedNames, onRequestChange, onCreateVariable }: RequestHelpersPanelProps) {
  const [view, setView] = useState<View>("home");
  // Each opening of the extraction starts a fresh selection.
  const [openings, setOpenings] = useState(0);
  const findings = useMemo(() => checkRequest(request, response, variables), [request, response, variables]);
  const candidates = useMemo(() => findExtractionCandidates(request, variables, reservedNames), [request, variables, reservedNames]);
  const home = () => setView("home");

  return (
    <section className={styles.panel} aria-label={TITLES[view]}>
      <header className={styles.header}>
        {view !== "home" && <IconButton label="Voltar" icon={<ArrowLeft size={16} />} size="sm" onClick={home} />}
        <h3 className={styles.title}>{TITLES[view]}</h3>
      </header>
      {view === "home" && (
        <div className={styles.cards}>
          <button
            type="button"
            className={styles.card}
            disabled={candidates.length === 0}
            onClick={() => {
              setOpenings((n) => n + 1);
              setView("extract");
            }}
          >
            <span className={styles.cardTitle}>Extrair variáveis</span>
            <span className={styles.cardText}>
              {"Encontra base URL, credenciais e ids fixos e troca por {{variáveis}} reutilizáveis."}
            </span>
            <span className={styles.cardStatus}>
              {candidates.length > 0 ? `${candidates.length} valor(es) encontrados` : "Nada para extrair nesta requisição"}
            </span>
          </button>
          <button type="button" className={styles.card} onClick={() => setView("diagnose")}>
            <span className={styles.cardTitle}>Diagnosticar requisição</span>
            <span className={styles.cardText}>
              Checagens locais de auth, variáveis, corpo e redirecionamentos, com explicação opcional da IA.
            </span>
            <span className={styles.cardStatus}>
              {findings.length > 0 ? `${findings.length} ponto(s) de atenção` : "Nenhum problema detectado"}
            </span>
          </button>
        </div>
      )}
      {view === "extract" && (
        <ExtractionView
          key={openings}
          request={request}
          candidates={candidates}
          onRequestChange={onRequestChange}
          onCreateVariable={onCreateVariable}
          onBack={home}
        />
      )}
      {view === "diagnose" && <DiagnosisList findings={findings} />}
    </section>
  );
}
