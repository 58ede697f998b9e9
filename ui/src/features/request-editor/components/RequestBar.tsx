// The line above the tabs: method, CORS proxy switch, URL, Send or Cancel, Save and Code.
import { useMemo, useState, type ClipboardEvent } from "react";
import { CodeSnippetDialog } from "@/features/codegen";
import { looksLikeCurlCommand } from "@/features/import";
import { valueMap } from "@/features/variables";
import { VariableField } from "@/features/variable-input";
import { Button, Code, IconButton, Save, Spinner, Switch, Tooltip } from "@/ui";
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
        <Button variant="destructive" className={styles.send} onClick={onCancel}>
          <Spinner />
          Cancel
        </Button>
      ) : (
        <Button className={styles.send} disabled={loading} onClick={onSend} aria-label={loading ? "Sending" : undefined}>
          {loading ? <Spinner /> : sendButtonText(request.url, values)}
          <kbd className={styles.badge}>⌘↵</kbd>
        </Button>
      )}
      <IconButton label="Save request (⌘S)" icon={<Save size={16} />} variant="outline" onClick={onSave} />
      <IconButton label="Generate code snippet" icon={<Code size={16} />} variant="outline" onClick={() => setCodeOpen(true)} />
      <CodeSnippetDialog request={request} open={codeOpen} onClose={() => setCodeOpen(false)} />
    </div>
  );
}
