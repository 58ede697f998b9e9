// The response pane of a WebSocket tab: the connection's state, its log and a text composer.
import { useState, type KeyboardEvent } from "react";
import { Button } from "@/ui";
import { headerText, isLive, type WsStatus } from "../model/wsLog";
import { connections, type ConnectionStore } from "../state/connectionStore";
import { useConnection } from "../state/useConnection";
import { ConnectionLog } from "./ConnectionLog";
import styles from "./WebSocketPanel.module.css";

interface WebSocketPanelProps {
  connectionId: string;
  /** The application's store unless a test or the gallery gives its own. */
  store?: ConnectionStore;
}

const DOT_CLASS: Record<WsStatus, string | undefined> = {
  idle: styles.dotIdle,
  connecting: styles.dotConnecting,
  open: styles.dotOpen,
  closed: styles.dotIdle,
};

export function WebSocketPanel({ connectionId, store = connections }: WebSocketPanelProps) {
  const state = useConnection(connectionId, store);
  const [text, setText] = useState("");
  const open = state.status === "open";
  const canSend = open && text !== "";

  const send = () => {
    if (canSend) void store.send(connectionId, text);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      send();
    }
  };

  return (
    <section className={styles.panel} aria-label="WebSocket">
      <header className={styles.header}>
        <span className={`${styles.dot} ${DOT_CLASS[state.status]}`} aria-hidden />
        <span role="status" data-status={state.status} data-live={isLive(state.status)}>
          {headerText(state)}
        </span>
      </header>
      <ConnectionLog state={state} />
      <div className={styles.composer}>
        <textarea
          aria-label="Mensagem"
          className={styles.input}
          rows={3}
          spellCheck={false}
          data-own-send-key
          disabled={!open}
          placeholder={open ? "Mensagem — Ctrl+Enter envia" : "Conecte para enviar mensagens"}
          value={text}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={onKeyDown}
        />
        <Button disabled={!canSend} onClick={send}>
          Send
        </Button>
      </div>
    </section>
  );
}
