import { Navigate, Outlet, useLocation } from "react-router-dom";
import { LoadingScreen } from "@/ui";
import { useAuth } from "../state/AuthProvider";

/** Keeps signed-out users away from "/" and its children; the sign-in page sends them back. */
export function RequireAuth() {
  const { user, isLoading } = useAuth();
  const location = useLocation();
  if (isLoading) return <LoadingScreen />;
  if (!user) return <Navigate to="/login" replace state={{ from: location }} />;
  return <Outlet />;
}
