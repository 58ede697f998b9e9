import { Activity, Boxes, Cookie, House, Layers, SquareTerminal, Users } from "lucide-react";
import { useNavigate } from "react-router-dom";
import { useAuth } from "@/features/auth";
import { CheckUpdatesButton } from "@/features/updates";
import { onDragRegionMouseDown, WindowControls } from "@/features/window";
import { FALLBACK_WORKSPACE_COLOR } from "@/features/workspace";
import { Globe, LogIn, LogOut, Menu, MenuItem, MenuLabel, MenuSeparator, Settings, Tooltip, User } from "@/ui";
import type { SaveState } from "../state/workspaceSync";
import { VIEWS, type WorkbenchView } from "../model/views";
import { SaveIndicator } from "./SaveIndicator";
import styles from "./TitleBar.module.css";

const VIEW_ICONS: Record<WorkbenchView, typeof House> = { app: House, workspaces: Layers, traffic: Activity, mocks: Boxes };

export interface TitleBarProps {
  view: WorkbenchView;
  onViewChange(view: WorkbenchView): void;
  version: string | null;
  workspace: { name: string; color?: string } | null;
  saveState: SaveState;
  enabledGlobals: number;
  /** The active environment's name, "Environment" for an id not found, or "No env". */
  environmentLabel: string;
  environmentActive: boolean;
  onOpenGlobals(): void;
  onOpenEnvironments(): void;
  onOpenCookies(): void;
  consoleOpen: boolean;
  onToggleConsole(): void;
  /** Asked before the session ends: false keeps the user on the workbench. */
  onBeforeSignOut(): Promise<boolean>;
}

function UserMenu({ onBeforeSignOut }: Pick<TitleBarProps, "onBeforeSignOut">) {
  const { user, isGuest, logout } = useAuth();
  const navigate = useNavigate();
  const name = user?.name || "User";
  const signOut = async () => {
    if (!(await onBeforeSignOut())) return;
    await logout();
    navigate("/login");
  };
  return (
    <Menu
      align="end"
      trigger={
        <button type="button" className={styles.button}>
          <User size={14} aria-hidden />
          <span className={`${styles.truncate} ${styles.userName}`}>{name}</span>
        </button>
      }
    >
      <MenuLabel>
        <span className={styles.menuHeading}>
          <strong>{name}</strong>
          <span className={styles.menuSubtitle}>{isGuest ? "Local mode" : user?.email}</span>
        </span>
      </MenuLabel>
      <MenuSeparator />
      {isGuest ? (
        <MenuItem icon={<LogIn size={14} />} onSelect={signOut}>
          Sign In
        </MenuItem>
      ) : (
        <>
          <MenuItem icon={<Settings size={14} />} onSelect={() => navigate("/settings")}>
            Settings
          </MenuItem>
          <MenuItem icon={<Users size={14} />} onSelect={() => navigate("/settings/members")}>
            Members
          </MenuItem>
          <MenuItem icon={<LogOut size={14} />} onSelect={signOut}>
            Sign out
          </MenuItem>
        </>
      )}
    </Menu>
  );
}

/** The workbench's 40-pixel title bar: the window's drag region except on its controls. */
export function TitleBar(props: TitleBarProps) {
  const { isGuest } = useAuth();
  const { workspace, view } = props;
  return (
    <header className={`${styles.bar} app-region-drag`} onMouseDown={onDragRegionMouseDown}>
      <img src="/logo/quorvelin-text-white.svg" alt="Quorvelin" className={styles.logo} />
      <nav className={styles.views} aria-label="Views">
        {VIEWS.map(({ id, label }) => {
          const Icon = VIEW_ICONS[id];
          return (
            <button
              key={id}
              type="button"
              className={[styles.view, id === view && styles.viewActive].filter(Boolean).join(" ")}
              aria-current={id === view ? "page" : undefined}
              onClick={() => props.onViewChange(id)}
            >
              <Icon size={14} aria-hidden />
              <span className={styles.viewLabel}>{label}</span>
            </button>
          );
        })}
      </nav>
      {props.version !== null && <span className={styles.version}>v{props.version}</span>}
      <CheckUpdatesButton />
      <div className={styles.spacer} />
      <div className={styles.workspace}>
        <span className={styles.workspaceDot} style={{ background: workspace?.color || FALLBACK_WORKSPACE_COLOR }} />
        {workspace && <span className={`${styles.workspaceName} ${styles.truncate}`}>{workspace.name}</span>}
        <SaveIndicator guest={isGuest} state={props.saveState} />
      </div>
      <Tooltip content="Global Variables" side="bottom">
        <button type="button" className={styles.button} onClick={props.onOpenGlobals}>
          <Globe size={14} aria-hidden />
          <span className={styles.label}>Globals</span>
          {props.enabledGlobals > 0 && <span className={styles.count}>{props.enabledGlobals}</span>}
        </button>
      </Tooltip>
      <Tooltip content="Environments" side="bottom">
        <button type="button" className={styles.button} onClick={props.onOpenEnvironments}>
          <Layers size={14} aria-hidden className={props.environmentActive ? styles.envActive : undefined} />
          <span className={styles.truncate}>{props.environmentLabel}</span>
        </button>
      </Tooltip>
      <button type="button" className={styles.button} onClick={props.onOpenCookies}>
        <Cookie size={14} aria-hidden />
        <span className={styles.label}>Cookies</span>
      </button>
      <button
        type="button"
        className={[styles.button, props.consoleOpen && styles.buttonOn].filter(Boolean).join(" ")}
        aria-pressed={props.consoleOpen}
        onClick={props.onToggleConsole}
      >
        <SquareTerminal size={14} aria-hidden />
        <span className={styles.label}>Console</span>
      </button>
      <UserMenu onBeforeSignOut={props.onBeforeSignOut} />
      <WindowControls />
    </header>
  );
}
