// Local rules that flag likely mistakes in the request being edited and in its last response.
// Nothing here sends anything; the findings are recomputed from the three inputs.
import type { ResponseRecord } from "@/features/sending";
import { pathVariableNames, resolveRequest, unresolvedVariables, type VariableMap } from "@/features/variables";
import type { HttpRequest } from "@/features/workspace";

export type FindingSeverity = "error" | "warning" | "info";

export interface RequestFinding {
  id: string;
  severity: FindingSeverity;
  title: string;
  detail: string;
}

type CheckedResponse = Pick<ResponseRecord, "status" | "error" | "headers">;

const STATUS_HINTS: Readonly<Record<number, { title: string; detail: string }>> = {
  400: {
    title: "Requisição rejeitada (400)",
    detail: "O servidor considerou o corpo ou os parâmetros inválidos. Confira os nomes dos campos e os tipos enviados.",
  },
  401: {
    title: "Não autenticado (401)",
    detail:
      "O servidor não reconheceu a credencial enviada. Verifique o tipo de auth, se o token expirou e se o header chega como o servidor espera.",
  },
  403: {
    title: "Sem permissão (403)",
    detail: "A credencial foi aceita mas não tem acesso a este recurso. Confira escopo/role do token.",
  },
  404: {
    title: "Recurso não encontrado (404)",
    detail: "Confira a base URL, a versão da API no path e se as path variables foram substituídas pelos valores certos.",
  },
  405: {
    title: "Método não permitido (405)",
    detail: "O endpoint existe mas não aceita este método HTTP. Confira a documentação do recurso.",
  },
  415: {
    title: "Content-Type não suportado (415)",
    detail: "O servidor não aceita o formato do corpo. Ajuste o Body type ou envie o header Content-Type esperado.",
  },
  429: {
    title: "Rate limit atingido (429)",
    detail: "Você excedeu o limite de chamadas. Confira os headers Retry-After / X-RateLimit-* na resposta.",
  },
  500: {
    title: "Erro interno do servidor (500)",
    detail: "A falha é do lado do servidor. Vale reduzir o payload para isolar qual campo dispara o erro.",
  },
};

const isBlank = (text: string | undefined | null) => !text || text.trim() === "";

function jsonParseError(text: string): string | null {
  try {
    JSON.parse(text);
    return null;
  } catch (error) {
    return error instanceof Error ? error.message : String(error);
  }
}

/** Enabled header keys that repeat another (ignoring case), each written form once. */
function repeatedHeaderKeys(request: HttpRequest): string[] {
  const seen = new Set<string>();
  const repeated: string[] = [];
  for (const row of request.headers ?? []) {
    if (!row.enabled || !row.key) continue;
    const folded = row.key.toLowerCase();
    if (!seen.has(folded)) seen.add(folded);
    else if (!repeated.includes(row.key)) repeated.push(row.key);
  }
  return repeated;
}

function emptyPathVariables(request: HttpRequest): string[] {
  return pathVariableNames(request.url ?? "").filter((name) => {
    const row = (request.pathVariables ?? []).find((r) => r.enabled && r.key === name);
    return !row || isBlank(row.value);
  });
}

export function checkRequest(
  request: HttpRequest,
  response: CheckedResponse | null | undefined,
  variables: VariableMap,
): RequestFinding[] {
  const findings: RequestFinding[] = [];
  const add = (id: string, severity: FindingSeverity, title: string, detail: string) =>
    findings.push({ id, severity, title, detail });

  const url = request.url ?? "";
  const authType = request.auth?.type ?? "none";
  const hasAuth = authType !== "none";
  const manualAuthorization = (request.headers ?? []).some((row) => row.enabled && row.key.toLowerCase() === "authorization");
  const prepared = resolveRequest(request, variables);
  const unresolved = unresolvedVariables(prepared);

  if (isBlank(url)) add("url-empty", "error", "URL vazia", "Defina a URL da requisição.");
  else if (!/^https?:\/\//i.test(url) && !url.startsWith("{{"))
    add(
      "url-no-protocol",
      "warning",
      "URL sem protocolo",
      "A URL não começa com http:// nem https://, o que costuma causar erro de host inválido.",
    );

  if (unresolved.length > 0)
    add(
      "unresolved-vars",
      "error",
      `Variável não resolvida: ${unresolved.map((name) => `{{${name}}}`).join(", ")}`,
      "Essas variáveis não existem no escopo atual (global, environment ou pasta) ou estão desabilitadas. A requisição será enviada com o texto literal.",
    );

  const emptyPath = emptyPathVariables(request);
  if (emptyPath.length > 0)
    add(
      "empty-path-vars",
      "error",
      `Path variable sem valor: ${emptyPath.join(", ")}`,
      "O placeholder vai para a URL como está e o servidor tende a responder 404.",
    );

  const method = (request.method ?? "").toUpperCase();
  const bodyType = request.bodyType ?? "none";
  if ((method === "GET" || method === "HEAD") && bodyType !== "none")
    add(
      "body-on-get",
      "warning",
      `Corpo definido em um ${method}`,
      "Muitos servidores e proxies ignoram (ou rejeitam) corpo em GET/HEAD. Considere mover os dados para query params.",
    );

  if ((bodyType === "json" || bodyType === "graphql") && unresolved.length === 0) {
    const text = bodyType === "json" ? prepared.bodyContent : prepared.graphqlVariables;
    const message = isBlank(text) ? null : jsonParseError(text!);
    if (message !== null)
      add(
        "invalid-json",
        "error",
        bodyType === "json" ? "Corpo JSON inválido" : "GraphQL variables não são JSON válido",
        `Depois da substituição de variáveis o conteúdo não faz parse: ${message}`,
      );
  }

  if (manualAuthorization && hasAuth)
    add(
      "auth-conflict",
      "warning",
      "Authorization duplicado",
      "Existe um header Authorization manual e também uma auth configurada na aba Auth. O header manual vence e a auth configurada é ignorada.",
    );

  if (authType === "bearer" && isBlank(request.auth?.bearerToken))
    add("empty-bearer", "warning", "Bearer sem token", "A auth está como Bearer mas o token está vazio.");

  if (/^http:\/\//i.test(url) && (hasAuth || manualAuthorization))
    add(
      "plaintext-credentials",
      "warning",
      "Credencial em conexão não criptografada",
      "A URL usa http:// e a requisição carrega credencial — ela trafega em texto claro. Use https:// quando o servidor permitir.",
    );

  if (request.verifySSL === false)
    add(
      "ssl-disabled",
      "info",
      "Verificação de certificado desligada",
      "verifySSL está desabilitado nesta requisição. Útil em ambiente local, arriscado contra servidores reais.",
    );

  const repeated = repeatedHeaderKeys(request);
  if (repeated.length > 0)
    add(
      "duplicate-headers",
      "info",
      `Header repetido: ${repeated.join(", ")}`,
      "O mesmo header aparece mais de uma vez; o comportamento depende do servidor.",
    );

  if (!response) return findings;
  const { status } = response;

  if (response.error)
    add(
      "network-error",
      "error",
      "Falha de rede",
      `${response.error}. Confira host/DNS, se o servidor está no ar, e se proxy ou TLS estão bloqueando a conexão.`,
    );

  const hint = Object.prototype.hasOwnProperty.call(STATUS_HINTS, status) ? STATUS_HINTS[status] : undefined;
  if (hint) add(`status-${status}`, "warning", hint.title, hint.detail);

  if ((status === 401 || status === 403) && !hasAuth && !manualAuthorization)
    add(
      "missing-auth",
      "error",
      "Endpoint exige autenticação e nenhuma foi enviada",
      `A resposta foi ${status} e a requisição não tem auth configurada nem header Authorization.`,
    );

  if (status >= 300 && status <= 399 && request.followRedirects !== true)
    add(
      "redirect-not-followed",
      "info",
      `Redirecionamento não seguido (${status})`,
      "Follow redirects está desligado na aba Config. Ative para chegar ao destino final.",
    );

  if (status === 429) {
    const retryAfter = Object.entries(response.headers ?? {}).find(([name]) => name.toLowerCase() === "retry-after");
    if (retryAfter)
      add("retry-after", "info", `Retry-After: ${retryAfter[1]}`, "O servidor informou quanto tempo esperar antes da próxima tentativa.");
  }

  return findings;
}
