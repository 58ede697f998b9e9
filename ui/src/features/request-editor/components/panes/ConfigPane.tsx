// Config: the request's settings. Only following redirects reaches the request sent; the rest is kept and shown.
import type { HttpRequest } from "@/features/workspace";
import { Checkbox, Input, Select } from "@/ui";
import {
  maxRedirectsFieldText,
  maxRedirectsFromField,
  timeoutFieldText,
  timeoutFromField,
  toggledProtocol,
} from "../../model/requestEdits";
import type { PaneProps } from "../editorProps";
import { FieldRow } from "./FieldRow";
import styles from "./panes.module.css";

const HTTP_VERSIONS = [
  { value: "default", label: "Default" },
  { value: "http1", label: "HTTP/1.x" },
  { value: "http2", label: "HTTP/2" },
];

const TLS_PROTOCOLS = ["SSL 2.0", "SSL 3.0", "TLS 1.0", "TLS 1.1", "TLS 1.2", "TLS 1.3"];
const CIPHER_SAMPLE = ["TLS_AES_128_GCM_SHA256", "TLS_AES_256_GCM_SHA384", "TLS_CHACHA20_POLY1305_SHA256"].join("\n");

type Flag =
  | "encodeUrl"
  | "strictHttpParser"
  | "disableCookieJar"
  | "followRedirects"
  | "followOriginalMethod"
  | "followAuthorizationHeader"
  | "removeRefererOnRedirect"
  | "verifySSL"
  | "useServerCipherSuite";

// Defaults of the new-request template, for requests saved before a field existed.
const FLAG_DEFAULTS: Record<Flag, boolean> = {
  encodeUrl: true,
  strictHttpParser: false,
  disableCookieJar: false,
  followRedirects: true,
  followOriginalMethod: false,
  followAuthorizationHeader: false,
  removeRefererOnRedirect: false,
  verifySSL: true,
  useServerCipherSuite: false,
};

export function ConfigPane({ request, edit }: PaneProps) {
  const set = (change: Partial<HttpRequest>) => edit((current) => ({ ...current, ...change }));
  const check = (flag: Flag, label: string, help: string) => (
    <div className={styles.check}>
      <Checkbox label={label} checked={request[flag] ?? FLAG_DEFAULTS[flag]} onCheckedChange={(on) => set({ [flag]: on })} />
      <p className={styles.help}>{help}</p>
    </div>
  );
  const following = request.followRedirects ?? true;

  return (
    <div className={styles.pane}>
      <h3 className={styles.heading}>Request Settings</h3>
      <section className={styles.section} aria-labelledby="config-general">
        <h4 id="config-general" className={styles.sectionTitle}>General</h4>
        <FieldRow label="HTTP Version" help="Select the HTTP version to use for sending the request.">
          {(id) => (
            <Select
              id={id}
              aria-label="HTTP Version"
              value={request.httpVersion ?? "default"}
              options={HTTP_VERSIONS}
              onValueChange={(value) => set({ httpVersion: value as HttpRequest["httpVersion"] })}
            />
          )}
        </FieldRow>
        {check("encodeUrl", "Encode URL automatically", "Encode the URL's path, query parameters, and authentication fields.")}
        {check("strictHttpParser", "Enable strict HTTP parser", "Restrict responses with invalid HTTP headers.")}
        {check(
          "disableCookieJar",
          "Disable cookie jar",
          "Prevent cookies used in this request from being stored in the cookie jar. Existing cookies will not be added as headers.",
        )}
        <FieldRow label="Request Timeout (ms)" help="Maximum time to wait for a response in milliseconds. (0 = no timeout)">
          {(id) => (
            <Input
              id={id}
              inputMode="numeric"
              placeholder="e.g. 5000"
              value={timeoutFieldText(request)}
              onChange={(event) => set({ timeout: timeoutFromField(event.target.value) })}
            />
          )}
        </FieldRow>
        <FieldRow label="Description">
          {(id) => (
            <textarea
              id={id}
              className={styles.textarea}
              rows={3}
              placeholder="Add notes about this request..."
              value={request.description ?? ""}
              onChange={(event) => set({ description: event.target.value })}
            />
          )}
        </FieldRow>
      </section>

      <section className={styles.section} aria-labelledby="config-redirects">
        <h4 id="config-redirects" className={styles.sectionTitle}>Redirects</h4>
        {check("followRedirects", "Automatically follow redirects", "Follow HTTP 3xx responses as redirects.")}
        {following && (
          <>
            <FieldRow
              label="Maximum number of redirects"
              help="Set a cap on the maximum number of redirects to follow. Leave empty for unlimited."
            >
              {(id) => (
                <Input
                  id={id}
                  inputMode="numeric"
                  placeholder="Unlimited"
                  value={maxRedirectsFieldText(request)}
                  onChange={(event) => set({ maxRedirects: maxRedirectsFromField(event.target.value) })}
                />
              )}
            </FieldRow>
            {check(
              "followOriginalMethod",
              "Follow original HTTP method",
              "Redirect with the original HTTP method instead of the default behavior of redirecting with GET.",
            )}
            {check(
              "followAuthorizationHeader",
              "Follow Authorization header",
              "Retain the Authorization header when a redirect happens to a different hostname.",
            )}
            {check("removeRefererOnRedirect", "Remove Referer header on redirect", "Remove the Referer header when a redirect happens.")}
          </>
        )}
      </section>

      <section className={styles.section} aria-labelledby="config-tls">
        <h4 id="config-tls" className={styles.sectionTitle}>SSL / TLS</h4>
        {check(
          "verifySSL",
          "Enable SSL certificate verification",
          "Verify SSL certificates when sending a request. Verification failures will result in the request being aborted.",
        )}
        {check(
          "useServerCipherSuite",
          "Use server cipher suite during handshake",
          "Use the server's cipher suite order instead of the client's during handshake.",
        )}
        <fieldset className={styles.protocols}>
          <legend className={styles.label}>TLS/SSL protocols disabled during handshake</legend>
          <div className={styles.protocolList}>
            {TLS_PROTOCOLS.map((protocol) => (
              <Checkbox
                key={protocol}
                label={protocol}
                checked={(request.disabledTlsProtocols ?? []).includes(protocol)}
                onCheckedChange={(on) => set({ disabledTlsProtocols: toggledProtocol(request.disabledTlsProtocols, protocol, on) })}
              />
            ))}
          </div>
          <p className={styles.help}>
            Specify the SSL and TLS protocol versions to be disabled during handshake. All other protocols will be enabled.
          </p>
        </fieldset>
        <FieldRow label="Cipher suite selection" help="Order of cipher suites the SSL profile uses to establish a secure connection. One per line.">
          {(id) => (
            <textarea
              id={id}
              className={`${styles.textarea} ${styles.mono}`}
              rows={3}
              placeholder={CIPHER_SAMPLE}
              value={request.cipherSuites ?? ""}
              onChange={(event) => set({ cipherSuites: event.target.value })}
            />
          )}
        </FieldRow>
      </section>
    </div>
  );
}
