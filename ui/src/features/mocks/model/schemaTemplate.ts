// Response bodies generated from an API description's schemas: JSON text with template tags
// that give believable values on every call.
import { isObject, own, type JsonObject } from "./ownJson";

const MAX_RESOLVE_STEPS = 10;
const MAX_TEMPLATE_DEPTH = 6;

/** Follows "#/a/b" inside the document; "~1" in a segment reads as "/". Other references: nothing. */
function followReference(document: unknown, reference: string): unknown {
  if (!reference.startsWith("#/")) return undefined;
  let node: unknown = document;
  for (const segment of reference.slice(2).split("/")) {
    node = own(node, segment.replace(/~1/g, "/"));
    if (node === undefined) return undefined;
  }
  return node;
}

/** A schema or response object with `$ref`, `allOf`, `oneOf` and `anyOf` worked out. */
export function resolveObject(document: unknown, object: unknown, depth = 0): unknown {
  if (object === undefined || object === null) return undefined;
  if (depth > MAX_RESOLVE_STEPS || !isObject(object)) return object;
  if (typeof object.$ref === "string") return resolveObject(document, followReference(document, object.$ref), depth + 1);
  if (Array.isArray(object.allOf)) {
    const properties: JsonObject = {};
    for (const part of object.allOf) {
      const resolved = resolveObject(document, part, depth + 1);
      const partProperties = own(resolved, "properties");
      if (isObject(partProperties)) for (const [name, schema] of Object.entries(partProperties)) properties[name] = schema;
    }
    return { type: "object", properties };
  }
  for (const choice of ["oneOf", "anyOf"] as const) {
    const members = object[choice];
    if (Array.isArray(members) && members.length > 0) return resolveObject(document, members[0], depth + 1);
  }
  return object;
}

const NAME_KINDS: [RegExp, string | ((lowerName: string) => string)][] = [
  [/^(first_?name|given_?name)$/, "firstName"],
  [/^(last_?name|surname|family_?name)$/, "lastName"],
  [/(full_?name|^name$|username)/, (lower) => (lower.includes("user") ? "username" : "fullName")],
  [/email/, "email"],
  [/phone|mobile/, "phone"],
  [/city/, "city"],
  [/country/, "country"],
  [/state|province/, "state"],
  [/street|address/, "address"],
  [/zip|postal/, "zipCode"],
  [/company|organization/, "company"],
  [/job|position|role/, "jobTitle"],
  [/avatar|photo|picture/, "avatar"],
  [/image|thumbnail|url|link|href/, "image"],
  [/color|colour/, "color"],
  [/^cpf$/, "cpf"],
  [/^cnpj$/, "cnpj"],
  [/description|summary|bio|comment|message|text/, "sentence"],
  [/title|subject|label/, "words"],
  [/product/, "product"],
  [/^id$|_id$|Id$/, "uuid"],
];

const FORMAT_TEMPLATES: Record<string, string> = {
  email: "{{faker.email}}",
  uuid: "{{uuid}}",
  "date-time": "{{faker.pastDate}}",
  date: "{{now '%Y-%m-%d'}}",
  uri: "{{faker.url}}",
  url: "{{faker.url}}",
  ipv4: "{{faker.ipv4}}",
  password: "{{faker.password}}",
};

function quoted(value: unknown): string {
  const text = typeof value === "string" ? value : JSON.stringify(value);
  return `'${text.replace(/'/g, "\\'")}'`;
}

function stringTemplate(schema: JsonObject, name: string): string {
  if (Array.isArray(schema.enum) && schema.enum.length > 0) return `{{randomItem ${schema.enum.map(quoted).join(" ")}}}`;
  if (typeof schema.format === "string" && Object.prototype.hasOwnProperty.call(FORMAT_TEMPLATES, schema.format)) return FORMAT_TEMPLATES[schema.format]!;
  const lower = name.toLowerCase();
  for (const [pattern, kind] of NAME_KINDS) {
    if (pattern.test(lower) || pattern.test(name)) return `{{faker.${typeof kind === "string" ? kind : kind(lower)}}}`;
  }
  return "{{faker.word}}";
}

const bound = (value: unknown, fallback: number) => (typeof value === "number" ? value : fallback);

function schemaType(schema: JsonObject): string {
  if (typeof schema.type === "string") return schema.type;
  if (schema.properties !== undefined) return "object";
  if (schema.items !== undefined) return "array";
  return "string";
}

/** The body template of a schema, for a value called `name`, written at `indent`. */
export function schemaTemplate(document: unknown, rawSchema: unknown, name = "", indent = "", depth = 0): string {
  const schema = resolveObject(document, rawSchema);
  if (!isObject(schema) || depth > MAX_TEMPLATE_DEPTH) return "null";
  if (schema.example !== undefined) return JSON.stringify(schema.example, null, 2).replace(/\n/g, `\n${indent}`);
  const inner = `${indent}  `;
  switch (schemaType(schema)) {
    case "object": {
      const properties = isObject(schema.properties) ? Object.entries(schema.properties) : [];
      if (properties.length === 0) return "{}";
      const lines = properties.map(([property, child]) => `${inner}${JSON.stringify(property)}: ${schemaTemplate(document, child, property, inner, depth + 1)}`);
      return `{\n${lines.join(",\n")}\n${indent}}`;
    }
    case "array":
      return `[\n${inner}{{#repeat 2 5}}\n${inner}${schemaTemplate(document, schema.items, name, inner, depth + 1)}\n${inner}{{/repeat}}\n${indent}]`;
    case "integer":
      if (name === "id" || name.endsWith("_id") || name.endsWith("Id")) return "{{randomInt 1 10000}}";
      return `{{randomInt ${bound(schema.minimum, 0)} ${bound(schema.maximum, 1000)}}}`;
    case "number":
      return `{{randomFloat ${bound(schema.minimum, 0)} ${bound(schema.maximum, 1000)} 2}}`;
    case "boolean":
      return "{{randomBool}}";
    default:
      return `"${stringTemplate(schema, name)}"`;
  }
}
