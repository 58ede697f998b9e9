import { createBrowserRouter, type RouteObject } from "react-router-dom";
import { RequireAuth } from "@/features/auth";

// Pages load the first time their route is visited.
const auth = () => import("@/features/auth");

// The gallery of primitives exists only in development builds; production bundles drop it.
const devRoutes: RouteObject[] = import.meta.env.DEV
  ? [{ path: "/dev/gallery", lazy: async () => ({ Component: (await import("./gallery/GalleryPage")).GalleryPage }) }]
  : [];

export const router = createBrowserRouter([
  { path: "/login", lazy: async () => ({ Component: (await auth()).LoginPage }) },
  { path: "/register", lazy: async () => ({ Component: (await auth()).RegisterPage }) },
  { path: "/forgot-password", lazy: async () => ({ Component: (await auth()).ForgotPasswordPage }) },
  {
    path: "/",
    element: <RequireAuth />,
    children: [
      { index: true, lazy: async () => ({ Component: (await import("@/features/workbench")).WorkbenchPage }) },
      { path: "settings", lazy: async () => ({ Component: (await auth()).ProfilePage }) },
      { path: "settings/members", lazy: async () => ({ Component: (await import("@/features/workspaces")).MembersPage }) },
    ],
  },
  ...devRoutes,
  { path: "*", lazy: async () => ({ Component: (await import("./NotFoundPage")).NotFoundPage }) },
]);
