// The language-model providers the assistant can talk to, in the order the settings show them.

export type ProviderId = "gemini" | "openrouter" | "deepseek";

/** "gemini": the generate-content form; "chat": the chat-completions form. */
export type WireForm = "gemini" | "chat";

export interface Provider {
  id: ProviderId;
  label: string;
  defaultModel: string;
  /** Whether listing the models needs the key (OpenRouter's list is public). */
  listNeedsKey: boolean;
  wire: WireForm;
  /** Where the user gets a key. */
  keyPage: string;
  /** The beginning of a key in this provider's format. */
  keyPlaceholder: string;
  /** The shell command that answers this provider's API base. */
  addressCommand: string;
  /** The public base, used where no shell answers (a plain browser during development). */
  publicBase: string;
}

export const PROVIDERS: readonly Provider[] = [
  {
    id: "gemini",
    label: "Gemini",
    defaultModel: "gemini-3-flash-preview",
    listNeedsKey: true,
    wire: "gemini",
    keyPage: "https://aistudio.google.com/app/apikey",
    keyPlaceholder: "AIza...",
    addressCommand: "plugin:app|gemini_api_url",
    publicBase: "https://generativelanguage.googleapis.com/v1beta",
  },
  {
    id: "openrouter",
    label: "OpenRouter",
    defaultModel: "openai/gpt-4o-mini",
    listNeedsKey: false,
    wire: "chat",
    keyPage: "https://openrouter.ai/keys",
    keyPlaceholder: "sk-or-v1-...",
    addressCommand: "plugin:app|openrouter_api_url",
    publicBase: "https://openrouter.ai",
  },
  {
    id: "deepseek",
    label: "DeepSeek",
    defaultModel: "deepseek-chat",
    listNeedsKey: true,
    wire: "chat",
    keyPage: "https://platform.deepseek.com/api_keys",
    keyPlaceholder: "sk-...",
    addressCommand: "plugin:app|deepseek_api_url",
    publicBase: "https://api.deepseek.com",
  },
];

export const DEFAULT_PROVIDER: ProviderId = "gemini";

export function providerById(id: ProviderId): Provider {
  return PROVIDERS.find((provider) => provider.id === id) ?? PROVIDERS[0];
}

export function isProviderId(value: unknown): value is ProviderId {
  return PROVIDERS.some((provider) => provider.id === value);
}

/** The product's web address, sent to OpenRouter as the referer of its calls. */
export const PRODUCT_WEB_ADDRESS = "https://quorvelin.invalid";
