// The request editor's AI tab: settings, the action cards, the question box and the views of
// generated tests, the diagnosis and the variable extraction.
import { useMemo, useState, type ReactNode } from "react";
import { DiagnosisList, ExtractionView, checkRequest, findExtractionCandidates } from "@/features/request-checks";
import { errorText } from "@/features/scripting";
import type { ResponseRecord } from "@/features/sending";
import { track } from "@/features/updates";
import type { VariableMap } from "@/features/variables";
import type { HttpRequest } from "@/features/workspace";
import { ArrowLeft, Button, IconButton, Send, Settings, Sparkles, Spinner, TriangleAlert, X } from "@/ui";
import { assistant as pageAssistant, type Assistant } from "../api/assistant";
import { buildAssistantContext, contextJson } from "../model/context";
import { providerById } from "../model/providers";
import { MissingAiKeyError, readProvider, type KeyValueStorage } from "../model/settings";
import { pageSecrets, pageStorage } from "../state/pageSettings";
import { useProviderSettings } from "../state/useProviderSettings";
import type { SecretStore } from "@/lib/bridge/shell";
import { ResultBox } from "./ResultBox";
import { SettingsBox } from "./SettingsBox";
import styles from "./AssistantPanel.module.css";

export interface AssistantPanelProps {
  request: HttpRequest;
  response: ResponseRecord | null | undefined;
  /** Name → value of the variables of the request's scopes. */
  variables: VariableMap;
  /** Names no new variable may take besides the map's, such as disabled globals. */
  reservedNames: readonly string[];
  onRequestChange: (request: HttpRequest) => void;
  onCreateVariable: (name: string, value: string) => void;
  /** Shows the request's post-response script in the Scripts tab. */
  onShowPostScript: () => void;
  /** The page's assistant and stores unless given (the gallery and tests give their own). */
  stores?: { assistant: Assistant; storage: KeyValueStorage; secrets: SecretStore };
}

type View = "home" | "tests" | "extract" | "diagnose";

const TITLES: Record<View, string> = { home: "Assistente", tests: "Testes gerados", extract: "Extrair variáveis", diagnose: "Diagnóstico" };

const PAGE_STORES = { assistant: pageAssistant, storage: pageStorage, secrets: pageSecrets };

function Card(props: { title: string; text: string; status: string; disabled?: boolean; onClick: () => void }) {
  return (
    <button type="button" className={styles.card} disabled={props.disabled} onClick={props.onClick}>
      <span className={styles.cardTitle}>{props.title}</span>
      <span className={styles.cardText}>{props.text}</span>
      <span className={styles.cardStatus}>{props.status}</span>
    </button>
  );
}

export function AssistantPanel(props: AssistantPanelProps) {
  const { request, response, variables, reservedNames, onRequestChange, onCreateVariable, onShowPostScript } = props;
  const stores = props.stores ?? PAGE_STORES;
  const settings = useProviderSettings(stores);
  const [view, setView] = useState<View>("home");
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [missingKey, setMissingKey] = useState(false);
  const [script, setScript] = useState("");
  const [explanation, setExplanation] = useState("");
  const [answer, setAnswer] = useState("");
  const [question, setQuestion] = useState("");
  const [extractOpenings, setExtractOpenings] = useState(0);

  const context = useMemo(() => buildAssistantContext(request, response), [request, response]);
  const findings = useMemo(() => checkRequest(request, response, variables), [request, response, variables]);
  const candidates = useMemo(() => findExtractionCandidates(request, variables, reservedNames), [request, variables, reservedNames]);
  const keyStored = settings.storedKeys.has(settings.provider);
  const provider = providerById(settings.provider);

  // One model action at a time; its failure goes to the banner, a missing key also opens the settings.
  const run = async (action: () => Promise<void>) => {
    setBusy(true);
    setError("");
    setMissingKey(false);
    try {
      await action();
    } catch (failure) {
      if (failure instanceof MissingAiKeyError) {
        setMissingKey(true);
        setSettingsOpen(true);
      } else setError(errorText(failure) || "Falha ao falar com o modelo. Confira a chave e a conexão.");
    } finally {
      setBusy(false);
    }
  };
  const eventProperties = () => ({ provider: readProvider(stores.storage) });

  const generateTests = () => {
    setView("tests");
    setScript("");
    void run(async () => {
      setScript(await stores.assistant.generateTests(context));
      track("ai_tests_generated", eventProperties());
    });
  };
  const explainDiagnosis = () =>
    void run(async () => {
      setExplanation(await stores.assistant.diagnose(context, findings.map((finding) => finding.title)));
      track("ai_diagnose_explained", eventProperties());
    });
  const ask = () => {
    const text = question.trim();
    if (busy || text === "") return;
    setAnswer("");
    void run(async () => {
      setAnswer(await stores.assistant.askQuestion(context, text));
      track("ai_question_asked", eventProperties());
    });
  };

  const existingScript = request.postRequestScript ?? "";
  const hasScript = existingScript.trim() !== "";
  const placeScript = (text: string) => {
    onRequestChange({ ...request, postRequestScript: text });
    onShowPostScript();
  };

  let body: ReactNode;
  if (view === "home") {
    body = (
      <>
        <div className={styles.cards}>
          <Card
            title="Gerar testes da última resposta"
            text="Escreve o script pós-resposta com asserções de status, formato e campos, pronto para rodar."
            status={response ? `Resposta ${response.status} disponível` : "Envie a requisição primeiro"}
            disabled={!response || busy}
            onClick={generateTests}
          />
          <Card
            title="Extrair variáveis"
            text="Encontra base URL, credenciais e ids fixos e troca por {{variáveis}} reutilizáveis."
            status={candidates.length > 0 ? `${candidates.length} valor(es) encontrados` : "Nada para extrair nesta requisição"}
            disabled={candidates.length === 0}
            onClick={() => {
              setExtractOpenings((n) => n + 1);
              setView("extract");
            }}
          />
          <Card
            title="Diagnosticar requisição"
            text="Checagens locais de auth, variáveis, corpo e redirecionamentos, com explicação opcional da IA."
            status={findings.length > 0 ? `${findings.length} ponto(s) de atenção` : "Nenhum problema detectado"}
            onClick={() => {
              setExplanation("");
              setError("");
              setView("diagnose");
            }}
          />
        </div>
        {answer !== "" && (
          <ResultBox
            heading="Resposta"
            text={answer}
            copyMarkMs={1500}
            actions={<IconButton size="sm" label="×" icon={<X size={14} />} onClick={() => setAnswer("")} />}
          />
        )}
        <div className={styles.question}>
          <textarea
            className={styles.questionInput}
            rows={2}
            aria-label="Pergunta"
            placeholder="Pergunte sobre esta requisição — ex: por que o servidor devolve 401?"
            value={question}
            onChange={(event) => setQuestion(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter" && !event.shiftKey) {
                event.preventDefault();
                ask();
              }
            }}
          />
          <IconButton
            label="Perguntar (Enter)"
            variant="outline"
            icon={busy ? <Spinner /> : <Send size={15} />}
            disabled={busy || question.trim() === ""}
            onClick={ask}
          />
        </div>
      </>
    );
  } else if (view === "tests") {
    body =
      busy && script === "" ? (
        <p className={styles.running}>
          <Spinner />
          Lendo a resposta e escrevendo as asserções...
        </p>
      ) : (
        script !== "" && (
          <>
            <ResultBox
              heading="Post-response"
              text={script}
              mono
              actions={
                <Button size="sm" variant="ghost" disabled={busy || !response} onClick={generateTests}>
                  Gerar de novo
                </Button>
              }
            />
            <div className={styles.actions}>
              <Button size="sm" onClick={() => placeScript(script)}>
                {hasScript ? "Substituir script" : "Inserir em Scripts"}
              </Button>
              {hasScript && (
                <Button size="sm" variant="outline" onClick={() => placeScript(`${existingScript.trim()}\n\n${script}`)}>
                  Anexar ao existente
                </Button>
              )}
              <span className={styles.hint}>Revise antes de aplicar</span>
            </div>
          </>
        )
      );
  } else if (view === "extract") {
    body = (
      <ExtractionView
        key={extractOpenings}
        request={request}
        candidates={candidates}
        onRequestChange={onRequestChange}
        onCreateVariable={onCreateVariable}
        onBack={() => setView("home")}
      />
    );
  } else {
    body = (
      <>
        <DiagnosisList findings={findings} />
        {explanation !== "" ? (
          <ResultBox heading="Análise da IA" text={explanation} />
        ) : (
          <div className={styles.actions}>
            <Button size="sm" variant="outline" disabled={busy} onClick={explainDiagnosis}>
              {busy ? <Spinner /> : <Sparkles size={14} aria-hidden="true" />}
              Explicar com IA
            </Button>
          </div>
        )}
      </>
    );
  }

  return (
    <section className={styles.panel} aria-label={TITLES[view]}>
      <header className={styles.header}>
        {view !== "home" && <IconButton label="Voltar" icon={<ArrowLeft size={16} />} size="sm" onClick={() => setView("home")} />}
        <h3 className={styles.title}>{TITLES[view]}</h3>
        <span className={styles.spacer} />
        <button
          type="button"
          className={keyStored ? styles.keyButton : `${styles.keyButton} ${styles.keyMissing}`}
          aria-expanded={settingsOpen}
          onClick={() => setSettingsOpen((was) => !was)}
        >
          <Settings size={13} aria-hidden="true" />
          {keyStored ? provider.label : "Configurar chave"}
        </button>
      </header>
      {missingKey && (
        <p className={styles.banner} role="alert">
          <TriangleAlert size={14} aria-hidden="true" />
          Configure sua chave de IA para usar esta ação.
        </p>
      )}
      {error !== "" && (
        <p className={`${styles.banner} ${styles.bannerError}`} role="alert">
          <TriangleAlert size={14} aria-hidden="true" />
          {error}
        </p>
      )}
      {settingsOpen && <SettingsBox settings={settings} contextText={contextJson(context)} onSaved={() => setMissingKey(false)} />}
      {body}
    </section>
  );
}
