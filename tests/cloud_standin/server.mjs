// A local stand-in for the cloud service: accounts, Google sign-in through the service,
// workspaces and members, usage events. In memory only; tests steer it through /__control.
// Error bodies are plain text, except the Google calls' {"code"} bodies.
// Run directly, it prints "Cloud stand-in listening on http://127.0.0.1:PORT/api/v1".
import { createHash, randomBytes, randomUUID } from "node:crypto";
import { createServer } from "node:http";
import { pathToFileURL } from "node:url";

const API = "/api/v1";

function base64Url(buffer) {
  return buffer.toString("base64").replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function freshState() {
  return {
    users: new Map(), // email -> {id, name, email, password}
    tokens: new Map(), // token -> email
    google: new Map(), // sessionId -> {challenge, expiresAt, exchanges, authorized}
    googleConfig: {},
    workspaces: new Map(),
    malformed: new Map(), // workspace id -> the answer its GET gives instead of the workspace
    requests: [],
    nextUserId: 1,
  };
}

export function startCloudStandin({ port = 0, host = "127.0.0.1" } = {}) {
  let state = freshState();
  const origin = () => `http://${host}:${server.address().port}`;

  function addUser({ email, password, name }) {
    const user = { id: state.nextUserId++, email, password, name };
    state.users.set(email, user);
    return user;
  }

  function issueToken(email) {
    const token = randomBytes(24).toString("hex");
    state.tokens.set(token, email);
    return token;
  }

  function userOf(request) {
    const header = request.headers.authorization ?? "";
    const token = header.startsWith("Bearer ") ? header.slice(7) : "";
    const email = state.tokens.get(token);
    return email ? state.users.get(email) : undefined;
  }

  const routes = {
    "POST /auth/login": ({ body }) => {
      const user = state.users.get(body.email);
      if (!user || user.password !== body.password) return [401, "Invalid email or password"];
      return [200, { id: user.id, email: user.email, name: user.name, token: issueToken(user.email) }];
    },
    "POST /auth/register": ({ body }) => {
      if (!body.email || !body.password || !body.name) return [400, "name, email and password are required"];
      if (state.users.has(body.email)) return [409, "Email already registered"];
      addUser(body);
      return [201, null];
    },
    "POST /auth/forgot-password": ({ body }) => (body.email ? [200, null] : [400, "email is required"]),
    "POST /auth/google/start": ({ body }) => {
      const config = state.googleConfig;
      if (config.startStatus) return [config.startStatus, config.startBody ?? null];
      const sessionId = randomUUID();
      const expiresAt = Date.now() + (config.expiresInMs ?? 600_000);
      state.google.set(sessionId, { challenge: body.codeChallenge, expiresAt, exchanges: 0, authorized: false });
      const authorizationOrigin = config.authorizationOrigin ?? origin();
      return [
        200,
        {
          authorizationUrl: `${authorizationOrigin}/google/authorize?session=${sessionId}`,
          expiresAt: new Date(expiresAt).toISOString(),
          sessionId,
          verificationCode: config.verificationCode ?? "QX-4821",
        },
      ];
    },
    "POST /auth/google/exchange": ({ body }) => {
      const session = state.google.get(body.sessionId);
      if (!session) return [400, { code: "google_invalid_session" }];
      if (Date.now() > session.expiresAt) return [410, { code: "google_expired" }];
      const expected = base64Url(createHash("sha256").update(String(body.codeVerifier)).digest());
      if (expected !== session.challenge) return [400, { code: "google_invalid_session" }];
      session.exchanges += 1;
      const pending = state.googleConfig.pendingPolls;
      const done = session.authorized || (pending !== undefined && session.exchanges > pending);
      if (!done) return [202, null];
      if (state.googleConfig.exchangeAnswer) return [200, state.googleConfig.exchangeAnswer];
      const email = "google.user@example.test";
      const user = state.users.get(email) ?? addUser({ email, password: randomUUID(), name: "Google User" });
      return [200, { id: user.id, name: user.name, email, token: issueToken(email), permissions: ["workspaces"] }];
    },
    "POST /telemetry/events": () => [204, null],
    "GET /workspaces": ({ user }) =>
      [200, [...state.workspaces.values()].filter((w) => memberOf(w, user)).map((w) => publicWorkspace(w, user))],
    "POST /workspaces": ({ user, body }) => {
      const workspace = { ...body, id: randomUUID(), owner: user.email, members: [] };
      workspace.members.push(newMember(workspace, user.email, "owner", "active"));
      state.workspaces.set(workspace.id, workspace);
      return [201, publicWorkspace(workspace, user)];
    },
  };

  // Members: {id, userId (absent until the invited address has an account), workspaceId, email, role, status, name}.
  function newMember(workspace, email, role, status) {
    const account = state.users.get(email);
    const member = { id: randomUUID(), workspaceId: workspace.id, email, role, status, name: account?.name ?? "" };
    if (account) member.userId = account.id;
    return member;
  }

  const memberOf = (workspace, user) => workspace.members.find((m) => m.email === user.email);
  const memberByKey = (workspace, key) => workspace.members.find((m) => String(m.userId ?? m.id) === key || m.id === key);
  const manages = (member) => member?.status === "active" && (member.role === "owner" || member.role === "admin");

  // The caller's relation: "owner", "pending" for an unanswered invitation, else "member".
  function membershipStatus(workspace, user) {
    const member = memberOf(workspace, user);
    if (member?.status === "pending") return "pending";
    return member?.role === "owner" ? "owner" : "member";
  }

  function publicWorkspace(workspace, user) {
    const { owner: _owner, members: _members, ...rest } = workspace;
    return { ...rest, membershipStatus: membershipStatus(workspace, user) };
  }

  function memberRoute(method, rest, workspace, user, body) {
    const me = memberOf(workspace, user);
    if (rest === "/members/accept" || rest === "/members/decline-invite") {
      if (method !== "POST") return null;
      if (me?.status !== "pending") return [400, "No pending invitation"];
      if (rest === "/members/accept") me.status = "active";
      else workspace.members = workspace.members.filter((m) => m !== me);
      return [200, null];
    }
    if (me?.status !== "active") return [403, "You are not a member of this workspace"];
    if (rest === "/members") {
      if (method === "GET") return [200, workspace.members];
      if (method !== "POST") return null;
      if (!manages(me)) return [403, "Only owners and admins can manage members"];
      if (!body.email) return [400, "email is required"];
      if (workspace.members.some((m) => m.email === body.email)) return [409, '"This user is already a member"'];
      workspace.members.push(newMember(workspace, body.email, body.role ?? "editor", "pending"));
      return [201, null];
    }
    const member = memberByKey(workspace, decodeURIComponent(rest.slice("/members/".length)));
    if (!member) return [404, "Member not found"];
    const leaving = method === "DELETE" && member === me;
    if (!leaving && !manages(me)) return [403, "Only owners and admins can manage members"];
    if (member.role === "owner") return [400, "The owner cannot be changed or removed"];
    if (method === "DELETE") {
      workspace.members = workspace.members.filter((m) => m !== member);
      return [204, null];
    }
    if (method !== "PUT") return null;
    if (body.role !== undefined) member.role = body.role;
    if (body.status !== undefined) member.status = body.status;
    return [200, null];
  }

  function workspaceRoute(method, path, user, body) {
    const match = /^\/workspaces\/([^/]+)(\/members.*)?$/.exec(path);
    if (!match) return null;
    const workspace = state.workspaces.get(decodeURIComponent(match[1]));
    const me = workspace && memberOf(workspace, user);
    if (!me) return [404, "Workspace not found"];
    if (match[2]) return memberRoute(method, match[2], workspace, user, body);
    if (me.status !== "active") return [403, "You are not a member of this workspace"];
    if (method === "GET") return [200, state.malformed.get(workspace.id) ?? publicWorkspace(workspace, user)];
    if (method === "PUT") {
      if (me.role === "viewer") return [403, "Viewers cannot change this workspace"];
      const { members: _members, membershipStatus: _status, ...fields } = body;
      Object.assign(workspace, fields, { id: workspace.id, owner: workspace.owner });
      return [200, null];
    }
    if (method === "DELETE") {
      if (me.role !== "owner") return [403, "Only the owner can delete this workspace"];
      state.workspaces.delete(workspace.id);
      return [204, null];
    }
    return null;
  }

  // Changes a member's role behind the interface's back, in every workspace it belongs to.
  function setRoleEverywhere(email, role) {
    for (const workspace of state.workspaces.values()) for (const member of workspace.members) if (member.email === email) member.role = role;
  }

  function control(method, path, body) {
    if (method === "POST" && path === "/__control/reset") state = freshState();
    else if (method === "POST" && path === "/__control/users") return [201, addUser(body)];
    else if (method === "POST" && path === "/__control/revoke-tokens") state.tokens.clear();
    else if (method === "POST" && path === "/__control/google") state.googleConfig = body;
    else if (method === "GET" && path === "/__control/requests") return [200, state.requests];
    else if (method === "POST" && path === "/__control/malformed-workspace") state.malformed.set(body.id, body.answer);
    else if (method === "POST" && path === "/__control/member-role") setRoleEverywhere(body.email, body.role);
    else return [404, "No such control"];
    return [200, null];
  }

  function answer(response, request, status, value) {
    const allowOrigin = request.headers.origin;
    const headers = allowOrigin
      ? {
          "Access-Control-Allow-Origin": allowOrigin,
          "Access-Control-Allow-Methods": "GET, POST, PUT, DELETE, OPTIONS",
          "Access-Control-Allow-Headers": "Content-Type, Authorization",
          "Access-Control-Max-Age": "600",
          Vary: "Origin",
        }
      : {};
    if (value === null || status === 204) {
      response.writeHead(status, headers).end();
      return;
    }
    const isText = typeof value === "string";
    const type = isText ? "text/plain; charset=utf-8" : "application/json";
    response.writeHead(status, { ...headers, "Content-Type": type }).end(isText ? value : JSON.stringify(value));
  }

  const server = createServer((request, response) => {
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", () => {
      const url = new URL(request.url, origin());
      if (request.method === "OPTIONS") return answer(response, request, 204, null);
      if (url.pathname === "/google/authorize") {
        const session = state.google.get(url.searchParams.get("session") ?? "");
        // holdAuthorization keeps the user "on Google's page": the exchange stays pending.
        if (session && !state.googleConfig.holdAuthorization) session.authorized = true;
        response.writeHead(200, { "Content-Type": "text/html" }).end("<p>Signed in. You can close this window.</p>");
        return;
      }
      let body = {};
      const text = Buffer.concat(chunks).toString("utf8");
      if (text !== "") {
        try {
          body = JSON.parse(text);
        } catch {
          return answer(response, request, 400, "Body is not JSON");
        }
      }
      if (url.pathname.startsWith("/__control/")) return answer(response, request, ...control(request.method, url.pathname, body));
      // The release description the browser tests' back ends check: no update on offer.
      if (url.pathname === "/__updates/latest.json") return answer(response, request, 204, null);
      if (!url.pathname.startsWith(API)) return answer(response, request, 404, "Not found");
      const path = url.pathname.slice(API.length);
      state.requests.push({ method: request.method, path, authorization: request.headers.authorization ?? null, body });
      const open = routes[`${request.method} ${path}`];
      if (open && path.startsWith("/auth/")) return answer(response, request, ...open({ body }));
      if (path === "/telemetry/events") return answer(response, request, 204, null);
      const user = userOf(request);
      if (!user) return answer(response, request, 401, "Unauthorized");
      const result = open ? open({ body, user }) : workspaceRoute(request.method, path, user, body);
      return answer(response, request, ...(result ?? [404, "Not found"]));
    });
  });

  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => {
      resolve({
        apiUrl: `${origin()}${API}`,
        origin: origin(),
        close: () =>
          new Promise((done) => {
            server.close(() => done());
            server.closeAllConnections();
          }),
      });
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? "").href) {
  const portArg = process.argv.indexOf("--port");
  const standin = await startCloudStandin({ port: portArg > 0 ? Number(process.argv[portArg + 1]) : 0 });
  console.log(`Cloud stand-in listening on ${standin.apiUrl}`);
  const stop = () => standin.close().then(() => process.exit(0));
  process.on("SIGINT", stop);
  process.on("SIGTERM", stop);
}
