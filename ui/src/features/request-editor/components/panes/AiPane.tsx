// The AI tab: the assistant panel over the open request, its last response and its variables.
import { useMemo } from "react";
import { AssistantPanel } from "@/features/assistant";
import type { ResponseRecord } from "@/features/sending";
import { valueMap } from "@/features/variables";
import type { KeyValuePair } from "@/features/workspace";
import { withQueryFollowingParams } from "../../model/requestEdits";
import type { PaneProps } from "../editorProps";

interface AiPaneProps extends PaneProps {
  response: ResponseRecord | null | undefined;
  /** The workspace's globals, disabled ones included: extraction never takes one of their names. */
  globalVariables: readonly KeyValuePair[] | undefined;
  onShowPostScript: () => void;
}

export function AiPane({ request, edit, variables, response, globalVariables, onShowPostScript }: AiPaneProps) {
  const { availableVariables, onVariableCreate, activeCollectionId } = variables;
  const values = useMemo(() => valueMap(availableVariables ?? {}), [availableVariables]);
  const reservedNames = useMemo(() => (globalVariables ?? []).map((row) => row.key).filter(Boolean), [globalVariables]);
  return (
    <AssistantPanel
      request={request}
      response={response}
      variables={values}
      reservedNames={reservedNames}
      onRequestChange={(next) => edit(() => withQueryFollowingParams(request, next))}
      onCreateVariable={(name, value) => onVariableCreate?.(activeCollectionId ?? "", name, value)}
      onShowPostScript={onShowPostScript}
    />
  );
}
