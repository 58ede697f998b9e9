import { useState, type FormEvent } from "react";
import { Link, useNavigate } from "react-router-dom";
import { useAuth } from "../state/AuthProvider";
import { fieldErrors, registerSchema, type FieldErrors } from "../model/forms";
import { AuthHeader, AuthLayout } from "./AuthLayout";
import { GoogleSignInButton } from "./GoogleSignInButton";
import { Alert, BusyLabel, Button, Divider, Field } from "@/ui";
import styles from "./AuthLayout.module.css";

const REGISTERED = "Registration successful! Please check your email to confirm your account before logging in.";

export function RegisterPage() {
  const { register } = useAuth();
  const navigate = useNavigate();
  const [values, setValues] = useState({ name: "", email: "", password: "", confirmPassword: "" });
  const [errors, setErrors] = useState<FieldErrors>({});
  const [failure, setFailure] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const [googleBusy, setGoogleBusy] = useState(false);
  const busy = creating || googleBusy;
  const change = (key: keyof typeof values) => (e: { target: { value: string } }) => setValues((v) => ({ ...v, [key]: e.target.value }));

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (busy) return;
    const found = fieldErrors(registerSchema, values);
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    setFailure(null);
    setCreating(true);
    try {
      await register(values.name, values.email, values.password);
      navigate("/login", { state: { message: REGISTERED } });
    } catch {
      setFailure("Error creating account. Please try again.");
      setCreating(false);
    }
  }

  return (
    <AuthLayout>
      <AuthHeader title="Create Account" line="Quorvelin App" />
      <GoogleSignInButton disabled={creating} onBusyChange={setGoogleBusy} onError={setFailure} onSuccess={() => navigate("/", { replace: true })} />
      <Divider text="or register with email" />
      <form className={styles.form} onSubmit={submit} noValidate>
        <Field label="Name" name="name" placeholder="Your full name" autoComplete="name" value={values.name} onChange={change("name")} error={errors.name} disabled={busy} />
        <Field label="Email" name="email" type="email" placeholder="you@example.com" autoComplete="email" value={values.email} onChange={change("email")} error={errors.email} disabled={busy} />
        <Field label="Password" name="password" type="password" placeholder="••••••••" autoComplete="new-password" value={values.password} onChange={change("password")} error={errors.password} disabled={busy} />
        <Field label="Confirm Password" name="confirmPassword" type="password" placeholder="••••••••" autoComplete="new-password" value={values.confirmPassword} onChange={change("confirmPassword")} error={errors.confirmPassword} disabled={busy} />
        {failure && <Alert kind="error">{failure}</Alert>}
        <Button type="submit" block disabled={busy}>
          <BusyLabel busy={creating} text="Create Account" busyText="Creating account..." />
        </Button>
      </form>
      <p className={styles.footer}>
        Already have an account? <Link to="/login">Sign in</Link>
      </p>
    </AuthLayout>
  );
}
