// The detail of the selected session, fetched whenever its id, status or response size changes.
// Only the selected session's detail is ever given back: an answer that comes late is dropped.
import { useEffect, useState } from "react";
import { getSessionDetail } from "../api/proxyCommands";
import type { SessionDetail, SessionSummary } from "../model/records";

export interface LoadedDetail {
  detail: SessionDetail | null;
  loading: boolean;
  /** The fetch failed: the proxy no longer holds the session (an earlier run, or dropped), or is stopped. */
  failed: boolean;
}

const NONE = { detail: null, loading: false, failed: false };

export function useSessionDetail(session: SessionSummary): LoadedDetail {
  const { id, status, responseSize } = session;
  const [loaded, setLoaded] = useState<LoadedDetail & { key: string }>({ key: "", ...NONE });
  const key = `${id} ${status} ${responseSize}`;

  useEffect(() => {
    if (status === null) {
      setLoaded({ key, ...NONE });
      return;
    }
    let current = true;
    setLoaded({ key, ...NONE, loading: true });
    getSessionDetail(id).then(
      (detail) => current && setLoaded({ key, ...NONE, detail }),
      (error) => {
        console.error("Failed to load session detail:", error);
        if (current) setLoaded({ key, ...NONE, failed: true });
      },
    );
    return () => {
      current = false;
    };
  }, [id, status, responseSize, key]);

  // Until the effect has run for a new key, the previous session's detail must not show.
  if (loaded.key !== key) return { ...NONE, loading: status !== null };
  return { detail: loaded.detail, loading: loaded.loading, failed: loaded.failed };
}
