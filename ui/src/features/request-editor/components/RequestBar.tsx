// The line above the tabs: method, CORS proxy switch, URL, Send or Cancel, Save and Code. In a
// narrow pane the controls take their compact forms (CSS container query), so the URL keeps its room.
import { useMemo, useState, type ClipboardEvent } from "react";
import { CodeSnippetDialog } from "@/features/codegen";
import { looksLikeCurlCommand } from "@/features/import";
import { valueMap, type VariableMap } from "@/features/variables";
import { VariableField } from "@/features/variable-input";
import { isLive, useConnection } from "@/features/websocket";
import { Button, Code, IconButton, Plug, Save, Send, Spinner, Switch, Tooltip, Unplug } from "@/ui";
import { withUrl } from "../model/requestEdits";
import { sendButtonText } from "../model/sendButton";
import type { PaneProps } from "./editorProps";
import { MethodMenu } from "./MethodMenu";
import styles from "./RequestBar.module.css";

interface RequestBarProps extends PaneProps {
  loading: boolean;
  onSend: () => void;
  onCancel?: () => void;
  onSave: () => void;
  /** A cURL command pasted into the URL field. */
  onCurlPaste: (text: string) => void;
}

/** Send, or for a WebSocket address Connect, and Disconnect (red) while its connection is opening or open. */
function SendButton({ url, connectionId, values, loading, onSend }: { url: string; connectionId: string; values: VariableMap; loading: boolean; onSend: () => void }) {
  const connection = useConnection(connectionId);
  const text = sendButtonText(url, values);
  const disconnect = text === "Connect" && isLive(connection.status);
  const label = disconnect ? "Disconnect" : text;
  const Icon = disconnect ? Unplug : text === "Connect" ? Plug : Send;
  return (
    <Tooltip content={`${label} (⌘↵)`}>
      <Button
        className={styles.send}
        variant={disconnect ? "destructive" : undefined}
        disabled={loading}
        onClick={onSend}
        aria-label={loading ? "Sending" : undefined}
        data-connection={text === "Connect" ? connection.status : undefined}
      >
        {loading ? (
          <Spinner />
        ) : (
          <>
            <Icon size={16} aria-hidden="true" className={styles.sendIcon} />
            <span className={styles.sendText}>{label}</span>
          </>
        )}
        <kbd className={styles.badge}>⌘↵</kbd>
      </Button>
    </Tooltip>
  );
}

export function RequestBar({ request, onRequestChange, variables, loading, onSend, onCancel, onSave, onCurlPaste }: RequestBarProps) {
  const [codeOpen, setCodeOpen] = useState(false);
  const values = useMemo(() => valueMap(variables.availableVariables ?? {}), [variables.availableVariables]);
  const proxyOn = request.useProxy ?? true;

  const onPaste = (event: ClipboardEvent<HTMLInputElement>) => {
    const text = event.clipboardData.getData("text");
    if (!looksLikeCurlCommand(text)) return;
    event.preventDefault();
    onCurlPaste(text);
  };

  return (
    <div className={styles.bar}>
      <div className={styles.address}>
        <MethodMenu method={request.method} onChange={(method) => onRequestChange({ ...request, method })} />
        <Tooltip content={proxyOn ? "CORS proxy: on" : "CORS proxy: off"}>
          <span className={styles.proxy}>
            <Switch
              aria-label="CORS proxy"
              className={styles.proxySwitch}
              checked={proxyOn}
              onCheckedChange={(useProxy) => onRequestChange({ ...request, useProxy })}
            />
          </span>
        </Tooltip>
        <VariableField
          aria-label="Request URL"
          className={styles.url}
          placeholder="https://api.example.com/v1/users"
          value={request.url}
          onChange={(url) => onRequestChange(withUrl(request, url))}
          onPaste={onPaste}
          {...variables}
        />
      </div>
      {loading && onCancel ? (
        <Tooltip content="Cancel">
          <Button variant="destructive" className={styles.send} onClick={onCancel}>
            <Spinner />
            <span className={styles.sendText}>Cancel</span>
          </Button>
        </Tooltip>
      ) : (
        <SendButton url={request.url} connectionId={request.id} values={values} loading={loading} onSend={onSend} />
      )}
      <IconButton label="Save request (⌘S)" icon={<Save size={16} />} variant="outline" onClick={onSave} />
      <IconButton label="Generate code snippet" icon={<Code size={16} />} variant="outline" onClick={() => setCodeOpen(true)} />
      <CodeSnippetDialog request={request} open={codeOpen} onClose={() => setCodeOpen(false)} />
    </div>
  );
}
