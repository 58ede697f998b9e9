// The replay of the inspected session; its result is dropped when another session, or this
// session's answer, takes the inspector.
import { useEffect, useState } from "react";
import { executeHttpRequest } from "../api/proxyCommands";
import type { SessionDetail } from "../model/records";
import { CONNECT_REFUSAL, replayFailure, replayRequest, replayResult, type ReplayResult } from "../model/replay";

export interface ReplayControls {
  running: boolean;
  result: ReplayResult | null;
  replay(detail: SessionDetail): Promise<void>;
}

export async function replaySession(detail: SessionDetail): Promise<ReplayResult> {
  try {
    if (detail.method === "CONNECT") throw CONNECT_REFUSAL;
    return replayResult(await executeHttpRequest(replayRequest(detail)));
  } catch (error) {
    return replayFailure(error);
  }
}

export function useReplay(sessionKey: string): ReplayControls {
  const [state, setState] = useState<{ key: string; running: boolean; result: ReplayResult | null }>({ key: sessionKey, running: false, result: null });
  useEffect(() => setState({ key: sessionKey, running: false, result: null }), [sessionKey]);

  const replay = async (detail: SessionDetail) => {
    setState({ key: sessionKey, running: true, result: null });
    const result = await replaySession(detail);
    setState((current) => (current.key === sessionKey ? { key: sessionKey, running: false, result } : current));
  };
  const current = state.key === sessionKey ? state : { running: false, result: null };
  return { running: current.running, result: current.result, replay };
}
