// The assistant: provider and key settings, redacted request summaries, model calls, the AI tab and "Explain error".
export { AssistantPanel, type AssistantPanelProps } from "./components/AssistantPanel";
export { ExplainErrorButton, AiInsight, useErrorExplanation, type ErrorExplanation } from "./components/ExplainError";
export { startAssistantSettings } from "./state/pageSettings";
export { buildAssistantContext, type AssistantContext } from "./model/context";
export { Assistant, type AssistantDeps } from "./api/assistant";
export { MissingAiKeyError } from "./model/settings";
