import { useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router-dom";
import { apiRequest, useAuth } from "@/features/auth";
import { appVersion } from "@/lib/bridge/shell";
import { onDragRegionMouseDown, WindowControls } from "@/features/window";
import { Cloud, LogIn, Save, User } from "@/ui";
import styles from "./TitleBar.module.css";
import { ACTIVE_WORKSPACE_KEY, pickActiveWorkspace, type WorkspaceSummary } from "@/features/workspace";

function useVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    appVersion()
      .then(setVersion)
      .catch((error) => console.error("Failed to read the app version:", error));
  }, []);
  return version;
}

function useActiveWorkspace(signedIn: boolean): WorkspaceSummary | null {
  const [workspace, setWorkspace] = useState<WorkspaceSummary | null>(null);
  useEffect(() => {
    if (!signedIn) return;
    let live = true;
    apiRequest("/workspaces")
      .then((list) => live && setWorkspace(pickActiveWorkspace(list, window.localStorage.getItem(ACTIVE_WORKSPACE_KEY))))
      .catch((error) => console.warn("Failed to load workspaces:", error));
    return () => {
      live = false;
    };
  }, [signedIn]);
  return workspace;
}

function UserMenu() {
  const { user, isGuest, logout } = useAuth();
  const navigate = useNavigate();
  const [open, setOpen] = useState(false);
  const menu = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const closeOutside = (event: MouseEvent) => {
      if (!menu.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", closeOutside);
    return () => document.removeEventListener("mousedown", closeOutside);
  }, [open]);

  const signOut = async () => {
    await logout();
    navigate("/login");
  };

  return (
    <div className={`${styles.userMenu} app-region-no-drag`} ref={menu}>
      <button type="button" className={styles.button} aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen(!open)}>
        <User size={14} />
        <span className={styles.truncate}>{user?.name || "User"}</span>
      </button>
      {open && (
        <div className={styles.menuPanel} role="menu">
          <div className={styles.menuHeading}>
            <strong>{user?.name || "User"}</strong>
            <span className={styles.menuSubtitle}>{isGuest ? "Local mode" : user?.email}</span>
          </div>
          {isGuest ? (
            <button type="button" role="menuitem" className={styles.menuItem} onClick={signOut}>
              <LogIn size={14} /> Sign In
            </button>
          ) : (
            <>
              <button type="button" role="menuitem" className={styles.menuItem} onClick={() => navigate("/settings")}>
                Settings
              </button>
              <button type="button" role="menuitem" className={styles.menuItem} onClick={signOut}>
                Sign out
              </button>
            </>
          )}
        </div>
      )}
    </div>
  );
}

/** The workbench's 40-pixel title bar: the window's drag region except on its controls. */
export function TitleBar() {
  const { isGuest } = useAuth();
  const version = useVersion();
  const workspace = useActiveWorkspace(!isGuest);
  return (
    <header className={`${styles.bar} app-region-drag`} onMouseDown={onDragRegionMouseDown}>
      <img src="/logo/quorvelin-text-white.svg" alt="Quorvelin" className={styles.logo} />
      {version !== null && <span className={styles.version}>v{version}</span>}
      <div className={styles.spacer} />
      <div className={styles.workspace}>
        <span className={styles.workspaceDot} style={workspace?.color ? { background: workspace.color } : undefined} />
        {workspace && <span className={`${styles.workspaceName} ${styles.truncate}`}>{workspace.name}</span>}
        {isGuest ? (
          <span title="Saved locally">
            <Save size={14} />
          </span>
        ) : (
          <Cloud size={14} />
        )}
      </div>
      <UserMenu />
      <WindowControls />
    </header>
  );
}
