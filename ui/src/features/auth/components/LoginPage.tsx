import { useState, type FormEvent } from "react";
import { Link, useLocation, useNavigate } from "react-router-dom";
import { useAuth } from "../state/AuthProvider";
import { fieldErrors, loginSchema, type FieldErrors } from "../model/forms";
import { AuthHeader, AuthLayout } from "./AuthLayout";
import { GoogleSignInButton } from "./GoogleSignInButton";
import { returnPath } from "../model/returnPath";
import { Alert, BusyLabel, Button, Divider, Field } from "@/ui";
import styles from "./AuthLayout.module.css";

export function LoginPage() {
  const { login, loginAsGuest } = useAuth();
  const navigate = useNavigate();
  const location = useLocation();
  const notice = (location.state as { message?: unknown } | null)?.message;
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [errors, setErrors] = useState<FieldErrors>({});
  const [failure, setFailure] = useState<string | null>(null);
  const [signingIn, setSigningIn] = useState(false);
  const [googleBusy, setGoogleBusy] = useState(false);
  const busy = signingIn || googleBusy;

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (busy) return;
    const found = fieldErrors(loginSchema, { email, password });
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    setFailure(null);
    setSigningIn(true);
    try {
      await login(email, password);
      navigate(returnPath(location.state), { replace: true });
    } catch (error) {
      setFailure(error instanceof Error && error.message ? error.message : "Failed to authenticate.");
      setSigningIn(false);
    }
  }

  async function continueAsGuest() {
    try {
      await loginAsGuest();
      navigate("/", { replace: true });
    } catch (error) {
      setFailure(error instanceof Error && error.message ? error.message : String(error));
    }
  }

  return (
    <AuthLayout>
      <AuthHeader title="Welcome" line="Enter your credentials to access" />
      {typeof notice === "string" && <Alert kind="success">{notice}</Alert>}
      <GoogleSignInButton
        disabled={signingIn}
        onBusyChange={setGoogleBusy}
        onError={setFailure}
        onSuccess={() => navigate(returnPath(location.state), { replace: true })}
      />
      <Divider text="or sign in with email" />
      <form className={styles.form} onSubmit={submit} noValidate>
        <Field label="Email" name="email" type="email" placeholder="you@example.com" autoComplete="email" value={email} onChange={(e) => setEmail(e.target.value)} error={errors.email} disabled={busy} />
        <Field
          label="Password"
          name="password"
          type="password"
          placeholder="••••••••"
          autoComplete="current-password"
          value={password}
          onChange={(e) => setPassword(e.target.value)}
          error={errors.password}
          disabled={busy}
          aside={<Link to="/forgot-password" className={styles.subtleLink}>Forgot?</Link>}
        />
        {failure && <Alert kind="error">{failure}</Alert>}
        <Button type="submit" block disabled={busy}>
          <BusyLabel busy={signingIn} text="Sign In" busyText="Signing in..." />
        </Button>
      </form>
      <Divider text="or" />
      <Button variant="outline" block disabled={busy} onClick={continueAsGuest}>
        Continue as Guest
      </Button>
      <p className={styles.footer}>
        Don't have an account? <Link to="/register">Create account</Link>
      </p>
    </AuthLayout>
  );
}
