import { useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router-dom";
import { apiRequest, useAuth } from "@/features/auth";
import { appVersion } from "@/lib/bridge/shell";
import { onDragRegionMouseDown, WindowControls } from "@/features/window";
import { Cloud, LogIn, Save, User } from "@/ui";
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
    <div className="user-menu app-region-no-drag" ref={menu}>
      <button type="button" className="titlebar-button" aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen(!open)}>
        <User size={14} />
        <span className="truncate">{user?.name || "User"}</span>
      </button>
      {open && (
        <div className="menu-panel" role="menu">
          <div className="menu-heading">
            <strong>{user?.name || "User"}</strong>
            <span className="muted">{isGuest ? "Local mode" : user?.email}</span>
          </div>
          {isGuest ? (
            <button type="button" role="menuitem" className="menu-item" onClick={signOut}>
              <LogIn size={14} /> Sign In
            </button>
          ) : (
            <>
              <button type="button" role="menuitem" className="menu-item" onClick={() => navigate("/settings")}>
                Settings
              </button>
              <button type="button" role="menuitem" className="menu-item" onClick={signOut}>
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
    <header className="titlebar app-region-drag" onMouseDown={onDragRegionMouseDown}>
      <img src="/logo/quorvelin-text-white.svg" alt="Quorvelin" className="titlebar-logo" />
      {version !== null && <span className="titlebar-version">v{version}</span>}
      <div className="titlebar-spacer" />
      <div className="workspace-badge">
        <span className="workspace-dot" style={{ background: workspace?.color ?? "#818cf8" }} />
        {workspace && <span className="workspace-name truncate">{workspace.name}</span>}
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
