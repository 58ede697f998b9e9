import { describe, expect, it } from "vitest";
import { fieldErrors, forgotPasswordSchema, loginSchema, profileSchema, registerSchema } from "./forms";

describe("form rules", () => {
  it.each([
    [loginSchema, { email: "a@b.test", password: "x" }, {}],
    [loginSchema, { email: "nope", password: "" }, { email: "Invalid email", password: "Password is required" }],
    [
      registerSchema,
      { name: "A", email: "a@b.test", password: "12345", confirmPassword: "12345" },
      { name: "Name must be at least 2 characters", password: "Password must be at least 6 characters" },
    ],
    [registerSchema, { name: "Ana", email: "a@b.test", password: "123456", confirmPassword: "123457" }, { confirmPassword: "Passwords do not match" }],
    [registerSchema, { name: "Ana", email: "a@b.test", password: "123456", confirmPassword: "123456" }, {}],
    [forgotPasswordSchema, { email: "" }, { email: "Invalid email" }],
    [profileSchema, { name: "Ana", email: "a@b.test", newPassword: "" }, {}],
    [profileSchema, { name: "Ana", email: "a@b.test", newPassword: "123" }, { newPassword: "Password must be at least 6 characters" }],
    [profileSchema, { name: "Ana", email: "a@b.test", newPassword: "1234567" }, { newPassword: "Current password required to change password" }],
  ])("%#", (schema, values, expected) => {
    expect(fieldErrors(schema, values)).toEqual(expected);
  });
});
