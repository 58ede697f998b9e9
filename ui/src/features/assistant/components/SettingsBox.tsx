// The settings box: provider, key, model, and a look at what a provider would be sent.
import { useState } from "react";
import { Button, Check, Eye, EyeOff, IconButton, Input, RefreshCw, Spinner } from "@/ui";
import { PROVIDERS, providerById } from "../model/providers";
import type { ProviderSettings } from "../state/useProviderSettings";
import { ModelField } from "./ModelField";
import styles from "./AssistantPanel.module.css";

interface SettingsBoxProps {
  settings: ProviderSettings;
  onSaved: () => void;
  /** The current context as indented JSON. */
  contextText: string;
}

export function SettingsBox({ settings, onSaved, contextText }: SettingsBoxProps) {
  const [revealed, setRevealed] = useState(false);
  const [showContext, setShowContext] = useState(false);
  const provider = providerById(settings.provider);
  const save = async () => {
    if (await settings.save()) onSaved();
  };
  return (
    <div className={styles.settings} role="group" aria-label="Configurações da IA">
      <p className={styles.note}>
        A chave é sua e fica só neste computador. Antes de qualquer envio, tokens, senhas, cookies e headers sensíveis são
        substituídos por <code className={styles.code}>{"<redacted>"}</code> e o corpo é truncado.
      </p>
      <div className={styles.fieldRow}>
        <span className={styles.label}>Provedor</span>
        <div className={styles.providers} role="radiogroup" aria-label="Provedor">
          {PROVIDERS.map((p) => (
            <button
              key={p.id}
              type="button"
              role="radio"
              aria-checked={p.id === settings.provider}
              className={styles.providerButton}
              onClick={() => settings.chooseProvider(p.id)}
            >
              {p.label}
              {settings.storedKeys.has(p.id) && <span className={styles.keyDot} title="Chave configurada" aria-label="Chave configurada" />}
            </button>
          ))}
        </div>
      </div>
      <label className={styles.field}>
        <span className={styles.label}>
          {"API key · "}
          <span className={styles.keyPage}>{provider.keyPage}</span>
        </span>
        <div className={styles.inputRow}>
          <Input
            type={revealed ? "text" : "password"}
            value={settings.keyField}
            placeholder={provider.keyPlaceholder}
            autoComplete="off"
            spellCheck={false}
            onChange={(event) => settings.setKeyField(event.target.value)}
          />
          <IconButton
            size="sm"
            label={revealed ? "Ocultar" : "Mostrar"}
            icon={revealed ? <EyeOff size={14} /> : <Eye size={14} />}
            onClick={() => setRevealed((was) => !was)}
          />
          <Button size="sm" onClick={() => void save()}>
            {settings.saved ? (
              <>
                <Check size={14} aria-hidden="true" />
                Salvo
              </>
            ) : (
              "Salvar"
            )}
          </Button>
        </div>
      </label>
      <div className={styles.field}>
        <span className={styles.label}>
          Modelo
          {settings.models !== null && settings.models.length > 0 && (
            <span className={styles.count}>{` ${settings.models.length} disponíveis`}</span>
          )}
        </span>
        <div className={styles.inputRow}>
          <ModelField
            value={settings.modelField}
            onChange={settings.setModelField}
            placeholder={provider.defaultModel}
            models={settings.models}
          />
          <Button
            size="sm"
            variant="outline"
            title="Buscar os modelos do provedor"
            disabled={settings.listing}
            onClick={() => void settings.listModels()}
          >
            {settings.listing ? <Spinner /> : <RefreshCw size={14} aria-hidden="true" />}
            Listar
          </Button>
        </div>
      </div>
      {settings.error && (
        <p className={styles.errorLine} role="alert">
          {settings.error}
        </p>
      )}
      <button type="button" className={styles.toggle} aria-expanded={showContext} onClick={() => setShowContext((was) => !was)}>
        {`${showContext ? "▾" : "▸"} Ver o que seria enviado desta requisição`}
      </button>
      {showContext && <pre className={styles.contextView}>{contextText}</pre>}
    </div>
  );
}
