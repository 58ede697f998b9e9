// Cert: the PKCS#12 client identity the back end presents (mutual TLS).
import { Input } from "@/ui";
import type { PaneProps } from "../editorProps";
import { FieldRow } from "./FieldRow";
import styles from "./panes.module.css";

export function CertPane({ request, edit }: PaneProps) {
  const certificate = request.certificate ?? { path: "", password: "" };
  const set = (change: Partial<typeof certificate>) => edit((current) => ({ ...current, certificate: { ...certificate, ...change } }));
  return (
    <div className={styles.pane}>
      <h3 className={styles.heading}>Client Certificate (A1 / mTLS)</h3>
      <FieldRow label="Certificate Path (.pfx / .p12)" help="Enter the absolute path to your PFX/P12 certificate file.">
        {(id) => <Input id={id} value={certificate.path} placeholder="C:\path\to\certificate.pfx" onChange={(e) => set({ path: e.target.value })} />}
      </FieldRow>
      <FieldRow label="Password">
        {(id) => (
          <Input id={id} type="password" value={certificate.password} placeholder="Certificate Password" onChange={(e) => set({ password: e.target.value })} />
        )}
      </FieldRow>
    </div>
  );
}
