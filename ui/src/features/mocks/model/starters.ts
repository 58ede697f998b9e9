// The starting content of the creation buttons: a blank server, the sample server and the two
// kinds of new route.
import { freePort } from "./freePort";
import { newResponse, newRoute, newRule, newServer, type MockRoute, type MockServer } from "./records";

const HELLO_BODY = `{
  "message": "Hello from Quorvelin mock",
  "at": "{{now}}"
}`;

export function blankServer(existing: readonly MockServer[]): MockServer {
  const hello = newRoute({ path: "/hello" });
  hello.responses[0]!.body = HELLO_BODY;
  return newServer({ port: freePort(existing), routes: [hello] });
}

export const newHttpRoute = (): MockRoute => newRoute({ path: "/new-route" });

export const newCrudRoute = (): MockRoute =>
  newRoute({ kind: "crud", method: "ANY", path: "/items", responses: [], crudData: '[\n  { "id": 1, "name": "First item" }\n]' });

const USERS_BODY = `[
  {{#repeat 5}}
  {
    "id": {{add @index 1}},
    "name": "{{faker.fullName}}",
    "email": "{{faker.email}}",
    "avatar": "{{faker.avatar}}",
    "createdAt": "{{faker.pastDate}}"
  }
  {{/repeat}}
]`;

const USER_BODY = `{
  "id": {{urlParam 'id'}},
  "name": "{{faker.fullName}}",
  "role": "{{default request.query.role 'user'}}"
}`;

const USER_NOT_FOUND_BODY = `{
  "error": "User {{urlParam 'id'}} not found"
}`;

const LOGIN_BODY = `{
  "token": "{{uuid}}",
  "user": "{{body 'email'}}"
}`;

const INVALID_CREDENTIALS_BODY = `{
  "error": "Invalid credentials"
}`;

const TODOS = [
  { id: 1, title: "Write the mock", done: true },
  { id: 2, title: "Ship the feature", done: false },
];

/** "Sample API": one route of each thing the mock server can do. */
export function sampleServer(existing: readonly MockServer[]): MockServer {
  return newServer({
    name: "Sample API",
    port: freePort(existing),
    basePath: "/api",
    routes: [
      newRoute({
        path: "/users",
        description: "Lista dinâmica com faker + repeat",
        responses: [newResponse({ name: "Users", isDefault: true, body: USERS_BODY })],
      }),
      newRoute({
        path: "/users/:id",
        description: "Regras: id 0 retorna 404",
        responses: [
          newResponse({ name: "Found", isDefault: true, body: USER_BODY }),
          newResponse({
            name: "Not found",
            status: 404,
            body: USER_NOT_FOUND_BODY,
            rules: [newRule({ target: "param", key: "id", operator: "equals", value: "0" })],
          }),
        ],
      }),
      newRoute({
        method: "POST",
        path: "/login",
        description: "Rules no body",
        responses: [
          newResponse({
            name: "Success",
            body: LOGIN_BODY,
            rules: [newRule({ target: "body", key: "password", operator: "equals", value: "gravel" })],
          }),
          newResponse({ name: "Invalid credentials", isDefault: true, status: 401, body: INVALID_CREDENTIALS_BODY }),
        ],
      }),
      newRoute({
        method: "ANY",
        path: "/todos",
        kind: "crud",
        description: "CRUD com estado (GET/POST/PUT/PATCH/DELETE)",
        responses: [],
        crudData: JSON.stringify(TODOS, null, 2),
      }),
    ],
  });
}
