// The detail of the selected session, fetched whenever its id, status or response size changes.
// Only the selected session's detail is ever given back: an answer that comes late is dropped.
import { useEffect, useState } from "react";
import { getSessionDetail } from "../api/proxyCommands";
import type { SessionDetail, SessionSummary } from "../model/records";

export interface LoadedDetail {
  detail: SessionDetail | null;
  loading: boolean;
}

export function useSessionDetail(session: SessionSummary): LoadedDetail {
  const { id, status, responseSize } = session;
  const [loaded, setLoaded] = useState<{ key: string; detail: SessionDetail | null; loading: boolean }>({ key: "", detail: null, loading: false });
  const key = `${id} ${status} ${responseSize}`;

  useEffect(() => {
    if (status === null) {
      setLoaded({ key, detail: null, loading: false });
      return;
    }
    let current = true;
    setLoaded({ key, detail: null, loading: true });
    getSessionDetail(id).then(
      (detail) => current && setLoaded({ key, detail, loading: false }),
      (error) => {
        console.error("Failed to load session detail:", error);
        if (current) setLoaded({ key, detail: null, loading: false });
      },
    );
    return () => {
      current = false;
    };
  }, [id, status, responseSize, key]);

  // Until the effect has run for a new key, the previous session's detail must not show.
  if (loaded.key !== key) return { detail: null, loading: status !== null };
  return { detail: loaded.detail, loading: loaded.loading };
}
