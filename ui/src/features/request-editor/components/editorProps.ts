// What the editor and its panes receive from the workbench.
import type { ResponseRecord } from "@/features/sending";
import type { VariableScopeMap } from "@/features/variables";
import type { CookieRecord, HttpRequest, KeyValuePair } from "@/features/workspace";

/** The variable map and callbacks every variable-aware field of the editor is given. */
export interface VariableProps {
  availableVariables?: VariableScopeMap;
  onVariableChange?: (folderId: string, variableId: string, value: string) => void;
  /** Adds a global variable; the value is empty unless given. */
  onVariableCreate?: (collectionId: string, name: string, value?: string) => void;
  activeCollectionId?: string | null;
}

export interface RequestEditorProps extends VariableProps {
  request: HttpRequest;
  /** The tab's last response, for the AI tab. */
  response?: ResponseRecord | null;
  /** The workspace's global variables, disabled ones included, for the AI tab's variable extraction. */
  globalVariables?: readonly KeyValuePair[];
  onRequestChange: (request: HttpRequest) => void;
  onSend: () => void;
  onCancel?: () => void;
  onSave: () => void;
  loading: boolean;
  cookieJar: CookieRecord[];
  onCookieJarChange?: (jar: CookieRecord[]) => void;
}

/**
 * An edit: a step from the request as it is when the edit is made, handed on as the new request.
 * One identity for the editor's life, so a pane that skipped renders still edits the latest request.
 */
export type RequestEdit = (step: (request: HttpRequest) => HttpRequest) => void;

/** What a pane needs: the request it shows, the edit and the variable props for its fields. */
export interface PaneProps {
  request: HttpRequest;
  edit: RequestEdit;
  variables: VariableProps;
}
