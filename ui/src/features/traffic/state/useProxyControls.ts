// The toolbar's side of the proxy: its state as last read, the fields, and the commands behind
// each control, one call in flight per control.
import { useCallback, useEffect, useState } from "react";
import { errorText } from "@/features/scripting";
import { readPortField } from "@/lib/ports/portField";
import * as proxy from "../api/proxyCommands";
import type { ProxyState } from "../model/records";
import { DEFAULT_PROXY_PORT } from "../model/port";

export type ProxyBusy = "starting" | "installing" | "removing" | "switching";

export interface ProxyControls {
  state: ProxyState | null;
  /** The port field as typed (digits only; empty while the user retypes it). */
  portText: string;
  setPortText(typed: string): void;
  /** Why the field holds no port a proxy can listen on; null when it holds one. */
  portError: string | null;
  https: boolean;
  setHttps(on: boolean): void;
  systemProxy: boolean;
  busy: ReadonlySet<ProxyBusy>;
  /** The last failed start, certificate install or system-proxy switch, shown under the toolbar until dismissed. */
  failure: string | null;
  dismissFailure(): void;
  hintShown: boolean;
  hideHint(): void;
  /** The sessions the proxy holds, as last read or as the feed has counted them since. */
  sessionCount: number;
  start(): Promise<void>;
  stop(): Promise<void>;
  clear(): Promise<boolean>;
  installCa(): Promise<void>;
  uninstallCa(): Promise<void>;
  switchSystemProxy(on: boolean): Promise<void>;
}

export function useProxyControls(feedLength: number): ProxyControls {
  const [state, setState] = useState<ProxyState | null>(null);
  const [portText, setTypedPort] = useState(String(DEFAULT_PROXY_PORT));
  const typedPort = readPortField(portText);
  // The running proxy's own port, for the commands that speak of it.
  const port = state?.isRunning ? state.port : (typedPort.port ?? DEFAULT_PROXY_PORT);
  const [https, setHttps] = useState(true);
  const [systemProxy, setSystemProxy] = useState(false);
  const [busy, setBusy] = useState<ReadonlySet<ProxyBusy>>(new Set());
  const [failure, setFailure] = useState<string | null>(null);
  const [hintShown, setHintShown] = useState(false);
  const [sessionCount, setSessionCount] = useState(0);

  const mark = useCallback((flag: ProxyBusy, on: boolean) => {
    setBusy((current) => {
      const next = new Set(current);
      if (on) next.add(flag);
      else next.delete(flag);
      return next;
    });
  }, []);

  const takeState = useCallback((next: ProxyState) => {
    setState(next);
    setSessionCount(next.sessionCount);
  }, []);

  useEffect(() => setSessionCount(feedLength), [feedLength]);

  // Read once each time the screen is shown; never polled.
  useEffect(() => {
    let shown = true;
    (async () => {
      let read: ProxyState;
      try {
        read = await proxy.getProxyState();
      } catch (error) {
        console.error("Failed to read proxy state:", error);
        return;
      }
      if (!shown) return;
      takeState(read);
      if (read.isRunning) setTypedPort(String(read.port));
      try {
        const system = await proxy.getSystemProxyState();
        if (shown) setSystemProxy(system.enabled && read.isRunning && system.localPort === read.port);
      } catch (error) {
        console.error("Failed to read system proxy state:", error);
      }
    })();
    return () => {
      shown = false;
    };
  }, [takeState]);

  // A start that cannot happen or fails says why on the screen: a dead Start button tells nothing.
  const start = useCallback(async () => {
    setFailure(null);
    if (typedPort.port === null) {
      setFailure(`Could not start the proxy. ${typedPort.error}`);
      return;
    }
    mark("starting", true);
    try {
      takeState(await proxy.startProxyServer(typedPort.port, https));
    } catch (error) {
      console.error("Failed to start proxy:", error);
      setFailure(`Could not start the proxy: ${errorText(error)}`);
    } finally {
      mark("starting", false);
    }
  }, [mark, takeState, typedPort.port, typedPort.error, https]);

  // The Windows settings are released before the proxy goes away.
  const stop = useCallback(async () => {
    try {
      if (systemProxy) {
        await proxy.setSystemProxy(false, port);
        setSystemProxy(false);
        setHintShown(false);
      }
      await proxy.stopProxyServer();
      setState((current) => (current ? { ...current, isRunning: false } : current));
    } catch (error) {
      console.error("Failed to stop proxy:", error);
    }
  }, [systemProxy, port]);

  const clear = useCallback(async () => {
    try {
      await proxy.clearProxySessions();
      return true;
    } catch (error) {
      console.error("Failed to clear sessions:", error);
      return false;
    }
  }, []);

  const installCa = useCallback(async () => {
    mark("installing", true);
    setFailure(null);
    try {
      await proxy.installCaCertificate();
      takeState(await proxy.getProxyState());
    } catch (error) {
      setFailure(typeof error === "string" ? error : "Certificate installation failed");
    } finally {
      mark("installing", false);
    }
  }, [mark, takeState]);

  const uninstallCa = useCallback(async () => {
    mark("removing", true);
    try {
      await proxy.uninstallCaCertificate();
      takeState(await proxy.getProxyState());
    } catch (error) {
      console.error("Failed to uninstall CA certificate:", error);
    } finally {
      mark("removing", false);
    }
  }, [mark, takeState]);

  const switchSystemProxy = useCallback(
    async (on: boolean) => {
      mark("switching", true);
      setFailure(null);
      try {
        await proxy.setSystemProxy(on, port);
        setSystemProxy(on);
        setHintShown(on);
      } catch (error) {
        console.error("Failed to set system proxy:", error);
        // Where no Windows proxy settings exist the switch fails every time: the user must see why.
        setFailure(typeof error === "string" ? error : "Failed to set system proxy");
      } finally {
        mark("switching", false);
      }
    },
    [mark, port],
  );

  return {
    state,
    portText,
    setPortText: useCallback((typed: string) => setTypedPort(readPortField(typed).text), []),
    portError: typedPort.error,
    https,
    setHttps,
    systemProxy,
    busy,
    failure,
    dismissFailure: useCallback(() => setFailure(null), []),
    hintShown,
    hideHint: useCallback(() => setHintShown(false), []),
    sessionCount,
    start,
    stop,
    clear,
    installCa,
    uninstallCa,
    switchSystemProxy,
  };
}
