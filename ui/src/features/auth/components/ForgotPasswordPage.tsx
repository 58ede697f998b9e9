import { useState, type FormEvent } from "react";
import { useNavigate } from "react-router-dom";
import { requestPasswordReset } from "../api/accounts";
import { fieldErrors, forgotPasswordSchema, type FieldErrors } from "../model/forms";
import { AuthHeader, AuthLayout } from "./AuthLayout";
import { Alert, BusyLabel, Button, Field } from "@/ui";
import styles from "./AuthLayout.module.css";

export function ForgotPasswordPage() {
  const navigate = useNavigate();
  const [email, setEmail] = useState("");
  const [errors, setErrors] = useState<FieldErrors>({});
  const [failure, setFailure] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const [sentTo, setSentTo] = useState<string | null>(null);

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (sending) return;
    const found = fieldErrors(forgotPasswordSchema, { email });
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    setFailure(null);
    setSending(true);
    try {
      await requestPasswordReset(email);
      setSentTo(email);
    } catch (error) {
      setFailure(error instanceof Error && error.message ? error.message : "Failed to process request.");
    } finally {
      setSending(false);
    }
  }

  if (sentTo !== null) {
    return (
      <AuthLayout>
        <AuthHeader title="Reset password" line="Check your inbox" />
        <p className={styles.text}>
          We sent an email to <strong>{sentTo}</strong> with instructions to reset your password.
        </p>
        <Button block onClick={() => navigate("/login")}>
          Back to Login
        </Button>
      </AuthLayout>
    );
  }

  return (
    <AuthLayout>
      <AuthHeader title="Reset password" line="Enter your email to receive a reset link" />
      <form className={styles.form} onSubmit={submit} noValidate>
        <Field label="Email" name="email" type="email" placeholder="you@example.com" autoComplete="email" value={email} onChange={(e) => setEmail(e.target.value)} error={errors.email} disabled={sending} />
        {failure && <Alert kind="error">{failure}</Alert>}
        <Button type="submit" block disabled={sending}>
          <BusyLabel busy={sending} text="Send Link" busyText="Sending..." />
        </Button>
        <Button variant="ghost" block onClick={() => navigate("/login")}>
          Back
        </Button>
      </form>
    </AuthLayout>
  );
}
