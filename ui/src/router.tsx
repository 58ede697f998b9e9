import { createBrowserRouter } from "react-router-dom";
import { RequireAuth } from "./routes/RequireAuth";

// Each page is its own module, loaded the first time its route is visited.
export const router = createBrowserRouter([
  { path: "/login", lazy: () => import("./pages/LoginPage") },
  { path: "/register", lazy: () => import("./pages/RegisterPage") },
  { path: "/forgot-password", lazy: () => import("./pages/ForgotPasswordPage") },
  {
    path: "/",
    element: <RequireAuth />,
    children: [
      { index: true, lazy: () => import("./pages/WorkbenchPage") },
      { path: "settings", lazy: () => import("./pages/ProfilePage") },
    ],
  },
  { path: "*", lazy: () => import("./pages/NotFoundPage") },
]);
