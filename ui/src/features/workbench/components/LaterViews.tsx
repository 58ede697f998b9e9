// The places of the screens that come later, each with the inputs the workbench will hand it.
import type { CollectionNode, DocNode, FolderNode, HistoryEntry, RequestNode, Workspace } from "@/features/workspace";
import type { WorkspaceActions } from "../state/workspaceActions";
import { NotAvailable } from "./NotAvailable";

export interface CollectionSidebarProps {
  history: HistoryEntry[];
  collections: CollectionNode[];
  expandedIds: ReadonlySet<string>;
  width: number;
  onSelectHistory(entry: HistoryEntry): void;
  onSelectCollectionRequest(node: RequestNode | DocNode): void;
  onNew(): void;
  onNewDoc(): void;
  /** The import button shows only when given. */
  onImport?(): void;
  onMoveItem?(draggedId: string, targetId: string | null, position: "top" | "bottom" | "inside"): void;
  onCreateFolder?(parentId: string | null): void;
  onDeleteCollectionItem?(id: string): void;
  onToggleFolder(id: string): void;
  onEditFolder?(folder: FolderNode): void;
  /** The run button shows only when given. */
  onRunFolder?(folder: FolderNode): void;
}

export function CollectionSidebar(_props: CollectionSidebarProps) {
  return <NotAvailable title="Collections" compact />;
}

export interface MarkdownDocumentEditorProps {
  content: string;
  onChange(content: string): void;
  onSave(): void;
  name: string;
}

export function MarkdownDocumentEditor({ name }: MarkdownDocumentEditorProps) {
  return <NotAvailable title={`Document: ${name}`} />;
}

export function WebSocketPanel(_props: { requestId: string }) {
  return <NotAvailable title="WebSocket" />;
}

export interface WorkspacesViewProps {
  workspaces: Workspace[];
  activeWorkspaceId: string | null;
  /** One action per control of the screen: select, create, delete, update, members, invitations, leave. */
  actions: WorkspaceActions;
}

export function WorkspacesView(_props: WorkspacesViewProps) {
  return <NotAvailable title="Workspaces" />;
}

export function MocksView() {
  return <NotAvailable title="Mocks" />;
}
