// The proxy's controls: start and stop, port, HTTPS interception, system proxy, clear, the
// session count and the certificate authority.
import { Button, Input, Spinner, Switch, Trash2, Play, Square, Globe } from "@/ui";
import type { ProxyControls } from "../state/useProxyControls";
import styles from "./Toolbar.module.css";

export function Toolbar({ controls, onClear }: { controls: ProxyControls; onClear(): void }) {
  const { state, busy } = controls;
  const running = state?.isRunning ?? false;
  const starting = busy.has("starting");
  const switching = busy.has("switching");
  const systemProxyTitle = !running
    ? "Start proxy first"
    : controls.systemProxy
      ? "System proxy is active — click to disable"
      : "Enable system-wide proxy (Windows)";

  return (
    <div className={styles.toolbar} role="toolbar" aria-label="Proxy">
      {running ? (
        <Button size="sm" variant="destructive" onClick={() => void controls.stop()}>
          <Square size={12} /> Stop
        </Button>
      ) : (
        <Button size="sm" className={styles.start} disabled={starting} onClick={() => void controls.start()}>
          {starting ? <Spinner /> : <Play size={12} />} {starting ? "Starting..." : "Start"}
        </Button>
      )}
      <span className={styles.status} data-running={running}>
        <span className={styles.dot} aria-hidden="true" />
        {running ? "Running" : "Stopped"}
      </span>
      <label className={styles.field}>
        Port
        <Input
          size="sm"
          inputMode="numeric"
          className={styles.port}
          value={controls.portText}
          disabled={running}
          aria-invalid={controls.portError !== null}
          title={controls.portError ?? undefined}
          onChange={(event) => controls.setPortText(event.target.value)}
        />
      </label>
      <span className={styles.field} title={controls.https ? "HTTPS interception enabled" : "HTTPS interception disabled"}>
        <Switch checked={controls.https} onCheckedChange={controls.setHttps} disabled={running} label="HTTPS" />
      </span>
      <Button
        size="sm"
        variant={controls.systemProxy ? "secondary" : "outline"}
        aria-pressed={controls.systemProxy}
        disabled={!running || switching}
        title={systemProxyTitle}
        className={controls.systemProxy ? styles.systemOn : undefined}
        onClick={() => void controls.switchSystemProxy(!controls.systemProxy)}
      >
        {switching ? <Spinner /> : <Globe size={12} />} System Proxy
      </Button>
      <Button size="sm" variant="ghost" title="Clear all sessions" onClick={onClear}>
        <Trash2 size={12} /> Clear
      </Button>
      <span className={styles.spacer} />
      <span className={styles.count}>{state ? controls.sessionCount : 0} sessions</span>
      {state && <CertificateControls controls={controls} installed={state.caInstalled} />}
    </div>
  );
}

function CertificateControls({ controls, installed }: { controls: ProxyControls; installed: boolean }) {
  if (installed) {
    const removing = controls.busy.has("removing");
    return (
      <span className={styles.ca}>
        <span className={styles.badge}>CA Installed</span>
        <Button
          size="sm"
          variant="ghost"
          disabled={removing}
          title="Remove CA certificate from system trust store (requires admin)"
          onClick={() => void controls.uninstallCa()}
        >
          {removing ? "Removing..." : "Uninstall"}
        </Button>
      </span>
    );
  }
  const installing = controls.busy.has("installing");
  return (
    <Button
      size="sm"
      variant="outline"
      disabled={installing}
      title="Install CA certificate to trust HTTPS traffic (requires admin)"
      onClick={() => void controls.installCa()}
    >
      {installing ? "Installing..." : "Install CA"}
    </Button>
  );
}
