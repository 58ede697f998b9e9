// The sign-in pages' field rules, with the texts the user sees.
import { z } from "zod";

const email = z.string().email("Invalid email");
const name = z.string().min(2, "Name must be at least 2 characters");

export const loginSchema = z.object({ email, password: z.string().min(1, "Password is required") });

export const registerSchema = z
  .object({ name, email, password: z.string().min(6, "Password must be at least 6 characters"), confirmPassword: z.string() })
  .refine((v) => v.password === v.confirmPassword, { message: "Passwords do not match", path: ["confirmPassword"] });

export const forgotPasswordSchema = z.object({ email });

// The page asks for no current password, so a new one can never pass: password changes do not
// reach the service yet.
export const profileSchema = z
  .object({
    name,
    email,
    newPassword: z.string().refine((v) => v === "" || v.length >= 6, "Password must be at least 6 characters"),
    currentPassword: z.string().optional(),
  })
  .refine((v) => v.newPassword === "" || (v.currentPassword ?? "") !== "", {
    message: "Current password required to change password",
    path: ["newPassword"],
  });

export type FieldErrors = Record<string, string>;

/** The first message per field; empty when the values pass. */
export function fieldErrors(schema: z.ZodTypeAny, values: unknown): FieldErrors {
  const result = schema.safeParse(values);
  if (result.success) return {};
  const errors: FieldErrors = {};
  for (const issue of result.error.issues) {
    const field = String(issue.path[0] ?? "");
    errors[field] ??= issue.message;
  }
  return errors;
}
