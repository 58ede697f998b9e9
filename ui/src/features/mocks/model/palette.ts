// The template snippets offered beside a response body, and the search over them.

export interface Snippet {
  snippet: string;
  description: string;
}

export interface SnippetGroup {
  title: string;
  entries: Snippet[];
}

const FAKER_KINDS = [
  "fullName", "firstName", "lastName", "email", "username", "password", "phone", "avatar", "image", "company",
  "jobTitle", "department", "product", "price", "address", "street", "city", "state", "country", "countryCode",
  "zipCode", "latitude", "longitude", "url", "domain", "ipv4", "color", "word", "words", "sentence", "paragraph",
  "number", "boolean", "pastDate", "futureDate", "cpf", "cnpj", "creditCard", "iban",
];

const entries = (pairs: [string, string][]): Snippet[] => pairs.map(([snippet, description]) => ({ snippet, description }));

export const SNIPPET_GROUPS: SnippetGroup[] = [
  {
    title: "Request",
    entries: entries([
      ["{{request.params.id}}", "Parâmetro de rota (:id)"],
      ["{{request.query.page}}", "Query string"],
      ["{{request.headers.authorization}}", "Header (case-insensitive)"],
      ["{{request.body.user.name}}", "Campo do body JSON/form"],
      ["{{request.body}}", "Body inteiro"],
      ["{{request.cookies.session}}", "Cookie"],
      ["{{request.method}}", "Método HTTP"],
      ["{{request.path}}", "Path completo"],
      ["{{body 'user.name' 'default'}}", "Atalho estilo Mockoon"],
      ["{{queryParam 'page' '1'}}", "Query com default"],
      ["{{urlParam 'id'}}", "Param de rota"],
      ["{{header 'x-api-key'}}", "Header"],
    ]),
  },
  {
    title: "Random & time",
    entries: entries([
      ["{{uuid}}", "UUID v4"],
      ["{{randomInt 1 100}}", "Inteiro aleatório"],
      ["{{randomFloat 0 100 2}}", "Decimal aleatório"],
      ["{{randomBool}}", "true / false"],
      ["{{randomItem 'pending' 'paid' 'failed'}}", "Um dos valores"],
      ["{{now}}", "Data ISO 8601"],
      ["{{now '%d/%m/%Y'}}", "Data formatada (strftime)"],
      ["{{timestamp}}", "Epoch em ms"],
    ]),
  },
  { title: "Faker", entries: FAKER_KINDS.map((kind) => ({ snippet: `{{faker.${kind}}}`, description: kind })) },
  {
    title: "Blocks",
    entries: entries([
      ['[\n  {{#repeat 5}}\n  { "id": {{add @index 1}} }\n  {{/repeat}}\n]', "Repete N vezes (separado por vírgula)"],
      ["{{#repeat 2 10}}…{{/repeat}}", "Repete entre min e max"],
      ['{{#each request.body.items sep=","}}"{{this.name}}"{{/each}}', "Itera array do request"],
      ["{{#if (eq request.query.status 'active')}}…{{else}}…{{/if}}", "Condicional"],
      ["{{#unless request.headers.authorization}}…{{/unless}}", "Condicional negado"],
    ]),
  },
  {
    title: "Helpers",
    entries: entries([
      ["{{default request.query.limit '10'}}", "Valor padrão"],
      ["{{upper x}} {{lower x}} {{capitalize x}}", "Caixa"],
      ["{{add a b}} {{sub a b}} {{mul a b}} {{div a b}}", "Matemática"],
      ["{{eq a b}} {{ne a b}} {{gt a b}} {{lt a b}}", "Comparação"],
      ["{{and a b}} {{or a b}} {{not a}}", "Lógica"],
      ["{{json request.body true}}", "Serializa JSON (pretty)"],
      ["{{len request.body.items}}", "Tamanho"],
      ["{{concat 'a' 'b'}} {{replace x 'a' 'b'}}", "Strings"],
      ["{{split x ','}} {{join list ', '}}", "Listas"],
      ["{{base64 x}} {{base64Decode x}}", "Base64"],
      ["{{@index}} {{@first}} {{@last}}", "Dentro de repeat/each"],
    ]),
  },
];

/** The groups with the entries whose snippet or description holds the text; empty groups left out. */
export function searchSnippets(text: string, groups: readonly SnippetGroup[] = SNIPPET_GROUPS): SnippetGroup[] {
  const needle = text.toLowerCase();
  return groups
    .map((group) => ({ ...group, entries: group.entries.filter((entry) => `${entry.snippet}\n${entry.description}`.toLowerCase().includes(needle)) }))
    .filter((group) => group.entries.length > 0);
}
