import { describe, expect, it } from "vitest";
import { resolveObject, schemaTemplate } from "./schemaTemplate";

describe("templates of string properties", () => {
  it.each([
    ["firstName", "firstName"], ["given_name", "firstName"], ["surname", "lastName"], ["userName", "username"], ["name", "fullName"],
    ["full_name", "fullName"], ["contactEmail", "email"], ["mobile", "phone"], ["city", "city"], ["country", "country"],
    ["province", "state"], ["streetAddress", "address"], ["zip", "zipCode"], ["organization", "company"], ["role", "jobTitle"],
    ["photo", "avatar"], ["thumbnailUrl", "image"], ["colour", "color"], ["cpf", "cpf"], ["cnpj", "cnpj"], ["bio", "sentence"],
    ["title", "words"], ["productCode", "product"], ["id", "uuid"], ["order_id", "uuid"], ["orderId", "uuid"], ["zzz", "word"],
  ])("%s gives faker.%s", (name, kind) => {
    expect(schemaTemplate({}, { type: "string" }, name)).toBe(`"{{faker.${kind}}}"`);
  });

  it.each([
    [{ type: "string", format: "email" }, '"{{faker.email}}"'],
    [{ type: "string", format: "uuid" }, '"{{uuid}}"'],
    [{ type: "string", format: "date-time" }, '"{{faker.pastDate}}"'],
    [{ type: "string", format: "date" }, "\"{{now '%Y-%m-%d'}}\""],
    [{ type: "string", format: "uri" }, '"{{faker.url}}"'],
    [{ type: "string", format: "ipv4" }, '"{{faker.ipv4}}"'],
    [{ type: "string", format: "password" }, '"{{faker.password}}"'],
    [{ type: "string", enum: ["it's", 2] }, "\"{{randomItem 'it\\'s' '2'}}\""],
    [{ type: "string", format: "toString" }, '"{{faker.word}}"'],
  ])("%j gives %s", (schema, template) => {
    expect(schemaTemplate({}, schema, "zzz")).toBe(template);
  });
});

describe("templates of other types", () => {
  it.each([
    ["an integer id", { type: "integer" }, "orderId", "{{randomInt 1 10000}}"],
    ["an integer with bounds", { type: "integer", minimum: 5, maximum: 9 }, "count", "{{randomInt 5 9}}"],
    ["a number", { type: "number" }, "price", "{{randomFloat 0 1000 2}}"],
    ["a boolean", { type: "boolean" }, "done", "{{randomBool}}"],
    ["an object without properties", { type: "object" }, "meta", "{}"],
    ["an example", { type: "object", example: { a: [1] } }, "x", '{\n  "a": [\n    1\n  ]\n}'],
    ["no schema type, properties present", { properties: { ok: { type: "boolean" } } }, "", '{\n  "ok": {{randomBool}}\n}'],
    ["no schema type, items present", { items: { type: "boolean" } }, "", "[\n  {{#repeat 2 5}}\n  {{randomBool}}\n  {{/repeat}}\n]"],
    ["nothing at all", null, "", "null"],
  ])("%s", (_, schema, name, template) => {
    expect(schemaTemplate({}, schema, name)).toBe(template);
  });

  it("repeats an array of objects between 2 and 5 times, the items named after the array", () => {
    expect(schemaTemplate({}, { type: "object", properties: { emails: { type: "array", items: { type: "string" } } } })).toBe(
      '{\n  "emails": [\n    {{#repeat 2 5}}\n    "{{faker.email}}"\n    {{/repeat}}\n  ]\n}',
    );
  });

  it("indents an example inside an object to its own level", () => {
    expect(schemaTemplate({}, { properties: { tags: { example: ["a"] } } })).toBe('{\n  "tags": [\n    "a"\n  ]\n}');
  });

  it("stops a schema that refers to itself after six levels", () => {
    const document = { components: { schemas: { Node: { type: "object", properties: { child: { $ref: "#/components/schemas/Node" } } } } } };
    const template = schemaTemplate(document, { $ref: "#/components/schemas/Node" });
    expect(template.match(/"child"/g)).toHaveLength(7);
    expect(template).toContain('"child": null');
  });
});

describe("resolving references and combinations", () => {
  const document = {
    definitions: { "a/b": { type: "string" }, Base: { properties: { id: { type: "integer" }, name: { type: "string" } } }, Loop: { $ref: "#/definitions/Loop" } },
  };

  it.each([
    ["a reference with ~1", { $ref: "#/definitions/a~1b" }, { type: "string" }],
    ["a reference out of the document", { $ref: "other.json#/A" }, undefined],
    ["a missing reference", { $ref: "#/definitions/None" }, undefined],
    ["oneOf: its first member", { oneOf: [{ $ref: "#/definitions/a~1b" }, { type: "integer" }] }, { type: "string" }],
    ["anyOf: its first member", { anyOf: [{ type: "boolean" }] }, { type: "boolean" }],
    [
      "allOf: the properties of all parts, later parts winning",
      { allOf: [{ $ref: "#/definitions/Base" }, { properties: { name: { type: "boolean" } } }] },
      { type: "object", properties: { id: { type: "integer" }, name: { type: "boolean" } } },
    ],
  ])("%s", (_, object, expected) => {
    expect(resolveObject(document, object)).toEqual(expected);
  });

  it("gives up on a reference loop after ten steps instead of hanging", () => {
    expect(resolveObject(document, { $ref: "#/definitions/Loop" })).toEqual({ $ref: "#/definitions/Loop" });
  });
});
