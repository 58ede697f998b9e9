// The line above the tabs: method, CORS proxy switch, URL, Send or Cancel, Save and Code. In a
// narrow pane the controls take their compact forms (CSS container query), so the URL keeps its room.
// A keystroke in the URL renders the field and, when its text changes, Send; the rest keep theirs.
import { memo, useCallback, useMemo, useRef, useState, type ClipboardEvent } from "react";
import { CodeSnippetDialog } from "@/features/codegen";
import { looksLikeCurlCommand } from "@/features/import";
import { valueMap } from "@/features/variables";
import { VariableField } from "@/features/variable-input";
import { isLive, useConnection } from "@/features/websocket";
import type { HttpRequest } from "@/features/workspace";
import { Button, Code, IconButton, Plug, Save, Send, Spinner, Switch, Tooltip, Unplug } from "@/ui";
import { withUrl } from "../model/requestEdits";
import { sendButtonText } from "../model/sendButton";
import type { PaneProps, RequestEdit } from "./editorProps";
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

interface SendButtonProps {
  text: ReturnType<typeof sendButtonText>;
  connectionId: string;
  loading: boolean;
  onSend: () => void;
}

/** Send, or for a WebSocket address Connect, and Disconnect (red) while its connection is opening or open. */
const SendButton = memo(function SendButton({ text, connectionId, loading, onSend }: SendButtonProps) {
  const connection = useConnection(connectionId);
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
});

const MethodChoice = memo(function MethodChoice({ method, edit }: { method: string; edit: RequestEdit }) {
  return <MethodMenu method={method} onChange={(next) => edit((current) => ({ ...current, method: next }))} />;
});

const ProxySwitch = memo(function ProxySwitch({ on, edit }: { on: boolean; edit: RequestEdit }) {
  return (
    <Tooltip content={on ? "CORS proxy: on" : "CORS proxy: off"}>
      <span className={styles.proxy}>
        <Switch
          aria-label="CORS proxy"
          className={styles.proxySwitch}
          checked={on}
          onCheckedChange={(useProxy) => edit((current) => ({ ...current, useProxy }))}
        />
      </span>
    </Tooltip>
  );
});

const SAVE_ICON = <Save size={16} />;
const CODE_ICON = <Code size={16} />;

interface SaveAndCodeProps {
  /** Read by the dialog only while it is open. */
  request: HttpRequest;
  codeOpen: boolean;
  onCodeOpenChange: (open: boolean) => void;
  onSave: () => void;
}

const SaveAndCode = memo(function SaveAndCode({ request, codeOpen, onCodeOpenChange, onSave }: SaveAndCodeProps) {
  return (
    <>
      <IconButton label="Save request (⌘S)" icon={SAVE_ICON} variant="outline" onClick={onSave} />
      <IconButton label="Generate code snippet" icon={CODE_ICON} variant="outline" onClick={() => onCodeOpenChange(true)} />
      <CodeSnippetDialog request={request} open={codeOpen} onClose={() => onCodeOpenChange(false)} />
    </>
  );
});

/** The request while `open`; while closed, the one last seen open (or the first), so nothing renders for a keystroke. */
function useHeldWhileClosed(request: HttpRequest, open: boolean): HttpRequest {
  const held = useRef(request);
  if (open) held.current = request;
  return held.current;
}

export function RequestBar({ request, edit, variables, loading, onSend, onCancel, onSave, onCurlPaste }: RequestBarProps) {
  const [codeOpen, setCodeOpen] = useState(false);
  const codeRequest = useHeldWhileClosed(request, codeOpen);
  const values = useMemo(() => valueMap(variables.availableVariables ?? {}), [variables.availableVariables]);
  const proxyOn = request.useProxy ?? true;
  const setUrl = useCallback((url: string) => edit((current) => withUrl(current, url)), [edit]);

  const onPaste = (event: ClipboardEvent<HTMLInputElement>) => {
    const text = event.clipboardData.getData("text");
    if (!looksLikeCurlCommand(text)) return;
    event.preventDefault();
    onCurlPaste(text);
  };

  return (
    <div className={styles.bar}>
      <div className={styles.address}>
        <MethodChoice method={request.method} edit={edit} />
        <ProxySwitch on={proxyOn} edit={edit} />
        <VariableField
          aria-label="Request URL"
          className={styles.url}
          placeholder="https://api.example.com/v1/users"
          value={request.url}
          onChange={setUrl}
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
        <SendButton text={sendButtonText(request.url, values)} connectionId={request.id} loading={loading} onSend={onSend} />
      )}
      <SaveAndCode request={codeRequest} codeOpen={codeOpen} onCodeOpenChange={setCodeOpen} onSave={onSave} />
    </div>
  );
}
