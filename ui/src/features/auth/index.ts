// Accounts: sign-in, the stored user, the cloud service's request function and the account pages.
export { AuthProvider, useAuth, type AuthValue } from "./state/AuthProvider";
export { RequireAuth } from "./components/RequireAuth";
export { apiRequest, apiBaseUrl, currentToken } from "./api/accounts";
export { LoginPage } from "./components/LoginPage";
export { RegisterPage } from "./components/RegisterPage";
export { ForgotPasswordPage } from "./components/ForgotPasswordPage";
export { ProfilePage } from "./components/ProfilePage";
