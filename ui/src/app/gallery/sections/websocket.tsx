// The WebSocket panel in its states, each over a store of its own fed by a stand-in bridge:
// no connection, connecting, open with text, JSON, binary and long messages, and a failed connect.
import { useEffect, useState } from "react";
import type { EventHandler } from "@/lib/bridge/client";
import { createConnectionStore, WebSocketPanel } from "@/features/websocket";
import styles from "./websocket.module.css";

export const title = "WebSocket panel";

type Step = [kind: string, data: string];

const LONG = Array.from({ length: 6 }, (_, i) => `line ${i + 1} of a long message that wraps and is cut to two lines until clicked`).join("\n");

const SAMPLES: { label: string; connect: boolean; refuse?: string; steps: Step[] }[] = [
  { label: "No connection", connect: false, steps: [] },
  { label: "Connecting", connect: true, steps: [] },
  {
    label: "Open, with messages",
    connect: true,
    steps: [
      ["open", "101 Switching Protocols"],
      ["sent", '{"subscribe":"prices","symbols":["ABC","XYZ"]}'],
      ["message", '{"symbol":"ABC","price":12.5,"at":"2026-01-01T10:00:00Z"}'],
      ["binary", "AAECAw=="],
      ["message", LONG],
      ["error", "Connection is closing"],
    ],
  },
  { label: "Closed by the server", connect: true, steps: [["open", ""], ["message", "bye"], ["close", "Closed by server (1001): going away"]] },
  { label: "Failed to connect", connect: true, refuse: "Connection failed: connection refused", steps: [] },
];

/** A store whose bridge answers at once (or refuses the connect) and whose events the sample fires. */
function sampleStore(refuse: string | undefined) {
  let fire: EventHandler | null = null;
  const store = createConnectionStore({
    bridge: {
      invoke: async <T,>(cmd: string) => {
        if (cmd === "ws_connect" && refuse) throw new Error(refuse);
        return undefined as T;
      },
      listen: async <T,>(_event: string, handler: EventHandler<T>) => {
        fire = handler as EventHandler;
        return async () => {};
      },
    },
  });
  const emit = (kind: string, data: string) => fire?.({ event: "ws-event", id: 0, payload: { connectionId: "sample", kind, data } } as never);
  return { store, emit };
}

function Sample({ label, connect, refuse, steps }: (typeof SAMPLES)[number]) {
  const [{ store, emit }] = useState(() => sampleStore(refuse));
  useEffect(() => {
    if (!connect) return;
    // A development remount runs this twice; only the last run fires its steps.
    let current = true;
    void store.connect("sample", "ws://127.0.0.1:8080/live", []).then(() => current && steps.forEach(([kind, data]) => emit(kind, data)));
    return () => {
      current = false;
    };
  }, [connect, emit, steps, store]);
  return (
    <figure className={styles.sample}>
      <figcaption className={styles.caption}>{label}</figcaption>
      <div className={styles.frame}>
        <WebSocketPanel connectionId="sample" store={store} />
      </div>
    </figure>
  );
}

export function Section() {
  return (
    <div className={styles.grid}>
      {SAMPLES.map((sample) => (
        <Sample key={sample.label} {...sample} />
      ))}
    </div>
  );
}
