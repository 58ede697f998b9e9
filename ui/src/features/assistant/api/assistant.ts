// The assistant's calls: model lists, one answer from the chosen model, and the four actions.
import { hasBackEnd, invoke } from "@/lib/bridge/bridge";
import type { SecretStore } from "@/lib/bridge/shell";
import { errorText } from "@/features/scripting";
import type { AssistantContext } from "../model/context";
import { cleanScriptAnswer, diagnosePrompt, explainErrorPrompt, questionPrompt, testsPrompt, type Prompt } from "../model/prompts";
import { providerById, type Provider, type ProviderId } from "../model/providers";
import { MissingAiKeyError, readKey, readModel, readProvider, type KeyValueStorage } from "../model/settings";
import { pageSecrets, pageStorage } from "../state/pageSettings";
import { answerCall, answerText, modelListCall, modelNames, providerErrorText, type ProviderCall } from "../model/wire";
import { pageTransport, type Transport } from "./transport";

export interface AssistantDeps {
  transport: Transport;
  storage: KeyValueStorage;
  secrets: SecretStore;
  /** The provider's API base, without a trailing "/". */
  baseUrl: (provider: Provider) => Promise<string>;
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

export class Assistant {
  constructor(private readonly deps: AssistantDeps) {}

  private async call(provider: Provider, build: (base: string) => ProviderCall): Promise<unknown> {
    const exchange = await this.deps.transport(build(await this.deps.baseUrl(provider)));
    const parsed = parseJson(exchange.body);
    if (exchange.status < 200 || exchange.status >= 300)
      throw new Error(providerErrorText(provider, exchange.status, exchange.body, parsed));
    return parsed ?? {};
  }

  async listModels(id: ProviderId): Promise<string[]> {
    const provider = providerById(id);
    const key = await readKey(this.deps.secrets, id);
    if (key === "" && provider.listNeedsKey) throw new MissingAiKeyError();
    return modelNames(provider, await this.call(provider, (base) => modelListCall(provider, base, key)));
  }

  /** One answer of the chosen provider's chosen model, with its stored key. */
  async askModel(userText: string, systemText: string): Promise<string> {
    const id = readProvider(this.deps.storage);
    const provider = providerById(id);
    const key = await readKey(this.deps.secrets, id);
    if (key === "") throw new MissingAiKeyError();
    const model = readModel(this.deps.storage, id);
    const prompt: Prompt = { system: systemText, user: userText };
    return answerText(provider, await this.call(provider, (base) => answerCall(provider, base, key, model, prompt)));
  }

  private ask(prompt: Prompt): Promise<string> {
    return this.askModel(prompt.user, prompt.system);
  }

  async generateTests(context: AssistantContext): Promise<string> {
    return cleanScriptAnswer(await this.ask(testsPrompt(context)));
  }

  diagnose(context: AssistantContext, checkTitles: readonly string[]): Promise<string> {
    return this.ask(diagnosePrompt(context, checkTitles));
  }

  askQuestion(context: AssistantContext, question: string): Promise<string> {
    return this.ask(questionPrompt(context, question));
  }

  /** Never fails: a failure comes back as the text to show. */
  async explainError(status: number, rawBody: string): Promise<string> {
    try {
      return await this.ask(explainErrorPrompt(status, rawBody));
    } catch (error) {
      if (error instanceof MissingAiKeyError) return "Nenhuma chave de IA configurada. Adicione uma na aba AI da requisição.";
      console.error("AI error:", error);
      return `Não foi possível conectar ao assistente de IA. ${errorText(error)}`;
    }
  }
}

const addresses = new Map<ProviderId, Promise<string>>();

/** The back end hands each provider's base out (its setting); a plain browser uses the public one. */
function providerBaseUrl(provider: Provider): Promise<string> {
  let address = addresses.get(provider.id);
  if (!address) {
    address = (hasBackEnd() ? invoke<string>(provider.addressCommand) : Promise.resolve(provider.publicBase)).then((url) =>
      url.replace(/\/+$/, ""),
    );
    // A refused address is asked again next time rather than kept.
    address.catch(() => addresses.delete(provider.id));
    addresses.set(provider.id, address);
  }
  return address;
}

export const assistant = new Assistant({
  transport: pageTransport,
  storage: pageStorage,
  secrets: pageSecrets,
  baseUrl: providerBaseUrl,
});
