import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import { UNAUTHORIZED_EVENT } from "../api/apiClient";
import { registerAccount, signInWithGoogle, signInWithPassword, userStore } from "../api/accounts";
import type { GoogleOptions } from "../api/googleSignIn";
import { GUEST_USER, type StoredUser } from "../model/storedUser";

export interface AuthValue {
  user: StoredUser | null;
  isLoading: boolean;
  isGuest: boolean;
  isAuthenticated: boolean;
  login(email: string, password: string): Promise<void>;
  loginWithGoogle(options: GoogleOptions): Promise<void>;
  loginAsGuest(): Promise<void>;
  register(name: string, email: string, password: string): Promise<void>;
  updateProfile(name: string, email: string, newPassword?: string): Promise<void>;
  logout(): Promise<void>;
}

const AuthContext = createContext<AuthValue | null>(null);

export function AuthProvider({ children }: { children: ReactNode }) {
  const [user, setUser] = useState<StoredUser | null>(null);
  const [isLoading, setIsLoading] = useState(true);

  useEffect(() => {
    let live = true;
    userStore
      .read()
      .catch((error) => {
        console.error("Failed to read the stored user:", error);
        return null;
      })
      .then((stored) => {
        if (!live) return;
        setUser(stored);
        setIsLoading(false);
      });
    const signedOut = () => setUser(null);
    window.addEventListener(UNAUTHORIZED_EVENT, signedOut);
    return () => {
      live = false;
      window.removeEventListener(UNAUTHORIZED_EVENT, signedOut);
    };
  }, []);

  const keep = useCallback(async (next: StoredUser) => {
    await userStore.write(next);
    setUser(next);
  }, []);

  const login = useCallback(
    async (email: string, password: string) => {
      setIsLoading(true);
      try {
        await keep(await signInWithPassword(email, password));
      } finally {
        setIsLoading(false);
      }
    },
    [keep],
  );

  const loginWithGoogle = useCallback(
    async (options: GoogleOptions) => {
      const signedIn = await signInWithGoogle(options);
      if (signedIn && !options.signal?.aborted) await keep(signedIn);
    },
    [keep],
  );

  const loginAsGuest = useCallback(() => keep(GUEST_USER), [keep]);

  const register = useCallback(async (name: string, email: string, password: string) => {
    setIsLoading(true);
    try {
      await registerAccount(name, email, password);
    } finally {
      setIsLoading(false);
    }
  }, []);

  const updateProfile = useCallback(
    async (name: string, email: string) => {
      const stored = await userStore.read();
      if (!stored) throw new Error("User not logged in");
      await keep({ ...stored, name, email });
    },
    [keep],
  );

  const logout = useCallback(async () => {
    setUser(null);
    await userStore.remove().catch((error) => console.error("Failed to remove the stored user:", error));
  }, []);

  const value = useMemo<AuthValue>(
    () => ({
      user,
      isLoading,
      isGuest: user?.isGuest === true,
      isAuthenticated: user !== null,
      login,
      loginWithGoogle,
      loginAsGuest,
      register,
      updateProfile,
      logout,
    }),
    [user, isLoading, login, loginWithGoogle, loginAsGuest, register, updateProfile, logout],
  );

  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthValue {
  const value = useContext(AuthContext);
  if (!value) throw new Error("useAuth must be used within an AuthProvider");
  return value;
}
