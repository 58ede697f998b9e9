import { useEffect, useState, type FormEvent } from "react";
import { useNavigate } from "react-router-dom";
import { useAuth } from "../state/AuthProvider";
import { fieldErrors, profileSchema, type FieldErrors } from "../model/forms";
import { AuthLayout } from "./AuthLayout";
import { Alert, ArrowLeft, Button, Field } from "@/ui";
import styles from "./AuthLayout.module.css";

export function ProfilePage() {
  const { user, updateProfile } = useAuth();
  const navigate = useNavigate();
  const [name, setName] = useState(user?.name ?? "");
  const [email, setEmail] = useState(user?.email ?? "");
  const [newPassword, setNewPassword] = useState("");
  const [errors, setErrors] = useState<FieldErrors>({});
  const [outcome, setOutcome] = useState<"saved" | "failed" | null>(null);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    setName(user?.name ?? "");
    setEmail(user?.email ?? "");
  }, [user]);

  useEffect(() => {
    if (outcome !== "saved") return;
    const timer = window.setTimeout(() => setOutcome(null), 3000);
    return () => window.clearTimeout(timer);
  }, [outcome]);

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (saving) return;
    const found = fieldErrors(profileSchema, { name, email, newPassword });
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    setSaving(true);
    setOutcome(null);
    try {
      await updateProfile(name, email, newPassword);
      setOutcome("saved");
    } catch {
      setOutcome("failed");
    } finally {
      setSaving(false);
    }
  }

  return (
    <AuthLayout wide>
      <Button variant="ghost" size="sm" className={styles.backButton} onClick={() => navigate("/")}>
        <ArrowLeft size={14} />
        Back
      </Button>
      <header className={`${styles.header} ${styles.headerLeft}`}>
        <h1>Edit Profile</h1>
        <p className={styles.line}>Update your information</p>
      </header>
      <form className={styles.form} onSubmit={submit} noValidate>
        <Field label="Name" name="name" autoComplete="name" value={name} onChange={(e) => setName(e.target.value)} error={errors.name} />
        <Field label="Email" name="email" type="email" autoComplete="email" value={email} onChange={(e) => setEmail(e.target.value)} error={errors.email} />
        <h2 className={styles.sectionTitle}>Change Password (Optional)</h2>
        <Field label="New Password" name="newPassword" type="password" placeholder="Leave blank to keep" autoComplete="new-password" value={newPassword} onChange={(e) => setNewPassword(e.target.value)} error={errors.newPassword} />
        {outcome === "saved" && <Alert kind="success">Profile updated successfully!</Alert>}
        {outcome === "failed" && <Alert kind="error">Error updating profile.</Alert>}
        <Button type="submit" disabled={saving}>
          {saving ? "Saving..." : "Save Changes"}
        </Button>
      </form>
    </AuthLayout>
  );
}
