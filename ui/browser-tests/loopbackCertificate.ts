// A self-signed certificate for 127.0.0.1 in a scratch folder of its own, for local TLS servers
// that the back end is told to trust through SSL_CERT_FILE.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export interface LoopbackCertificate {
  /** The scratch folder holding key.pem and cert.pem; the caller removes it. */
  folder: string;
  certPath: string;
  key: Buffer;
  cert: Buffer;
}

export function makeLoopbackCertificate(name: string): LoopbackCertificate {
  const folder = mkdtempSync(join(tmpdir(), `quorvelin-${name}-`));
  const keyPath = join(folder, "key.pem");
  const certPath = join(folder, "cert.pem");
  execFileSync("openssl", [
    "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
    "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", keyPath, "-out", certPath,
  ], { stdio: "ignore" });
  return { folder, certPath, key: readFileSync(keyPath), cert: readFileSync(certPath) };
}
