import { useEffect, useRef, useState } from "react";
import { useAuth } from "../state/AuthProvider";
import { GOOGLE_GENERIC } from "../api/googleSignIn";
import { Button, GoogleMark, Spinner } from "@/ui";
import styles from "./GoogleSignInButton.module.css";

interface GoogleSignInButtonProps {
  disabled?: boolean;
  onBusyChange(busy: boolean): void;
  onError(message: string | null): void;
  onSuccess(): void;
}

export function GoogleSignInButton({ disabled, onBusyChange, onError, onSuccess }: GoogleSignInButtonProps) {
  const { loginWithGoogle } = useAuth();
  const [running, setRunning] = useState(false);
  const [code, setCode] = useState<string | null>(null);
  const controller = useRef<AbortController | null>(null);

  // Leaving the page ends a running sign-in.
  useEffect(() => () => controller.current?.abort(), []);

  async function start() {
    if (disabled || controller.current) return;
    const current = new AbortController();
    controller.current = current;
    onError(null);
    onBusyChange(true);
    setRunning(true);
    try {
      await loginWithGoogle({ signal: current.signal, onVerificationCode: setCode });
      if (!current.signal.aborted) onSuccess();
    } catch (error) {
      if (!current.signal.aborted) onError(error instanceof Error && error.message ? error.message : GOOGLE_GENERIC);
    } finally {
      controller.current = null;
      setCode(null);
      setRunning(false);
      onBusyChange(false);
    }
  }

  return (
    <div className={styles.signIn}>
      <Button variant="outline" block disabled={disabled || running} onClick={start}>
        {running ? <Spinner /> : <GoogleMark />}
        {running ? "Waiting for Google..." : "Continue with Google"}
      </Button>
      {running && (
        <div className={styles.status} role="status">
          {code === null ? (
            <p>Opening secure sign-in in your browser...</p>
          ) : (
            <>
              <p>Enter this code in the browser to finish signing in:</p>
              <code className={styles.code}>{code}</code>
            </>
          )}
          <Button variant="ghost" size="sm" onClick={() => controller.current?.abort()}>
            Cancel sign-in
          </Button>
        </div>
      )}
    </div>
  );
}
