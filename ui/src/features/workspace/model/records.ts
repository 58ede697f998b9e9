// Every record a workspace holds, as plain JSON objects saved whole.

export interface KeyValuePair {
  id: string;
  key: string;
  value: string;
  enabled: boolean;
  /** "text", or "file" for a file row of a form-data body; absent reads as "text". */
  type?: string;
  /** Variables only: the value is shown masked. */
  secret?: boolean;
}

export type AuthType = "none" | "bearer" | "basic" | "apikey" | "digest";

export interface Auth {
  type: AuthType | string;
  bearerToken?: string;
  basicUsername?: string;
  basicPassword?: string;
  apiKeyKey?: string;
  apiKeyValue?: string;
  /** Absent means "header". */
  apiKeyIn?: "header" | "query";
  digestUsername?: string;
  digestPassword?: string;
}

export interface Certificate {
  path: string;
  password: string;
}

export type BodyType = "none" | "json" | "graphql" | "form-data" | "x-www-form-urlencoded" | "raw";

export interface HttpRequest {
  id: string;
  name: string;
  method: string;
  url: string;
  params: KeyValuePair[];
  pathVariables?: KeyValuePair[];
  headers: KeyValuePair[];
  auth: Auth;
  bodyType: BodyType | string;
  bodyContent: string;
  bodyParams: KeyValuePair[];
  graphqlVariables?: string;
  preRequestScript?: string;
  postRequestScript?: string;
  certificate?: Certificate;
  followRedirects: boolean;
  maxRedirects?: number;
  followOriginalMethod?: boolean;
  followAuthorizationHeader?: boolean;
  removeRefererOnRedirect?: boolean;
  timeout?: number;
  verifySSL?: boolean;
  httpVersion?: "default" | "http1" | "http2";
  encodeUrl?: boolean;
  strictHttpParser?: boolean;
  disableCookieJar?: boolean;
  useServerCipherSuite?: boolean;
  disabledTlsProtocols?: string[];
  cipherSuites?: string;
  description?: string;
  useProxy?: boolean;
}

export interface FolderNode {
  id: string;
  type: "folder";
  name: string;
  children: CollectionNode[];
  isOpen: boolean;
  variables?: KeyValuePair[];
}

export interface RequestNode {
  id: string;
  type: "request";
  name: string;
  request: HttpRequest;
  /** Tolerated on any node: the source node of a tab contributes its own variables. */
  variables?: KeyValuePair[];
}

export interface DocNode {
  id: string;
  type: "doc";
  name: string;
  docContent: string;
  variables?: KeyValuePair[];
}

export type CollectionNode = FolderNode | RequestNode | DocNode;

export interface Environment {
  id: string;
  name: string;
  variables: KeyValuePair[];
}

export interface HistoryEntry {
  id: string;
  method: string;
  /** As typed: variables not resolved. */
  url: string;
  timestamp: number;
  useProxy: boolean;
}

export interface CookieRecord {
  id: string;
  /** As received; a leading dot kept. */
  domain: string;
  path: string;
  name: string;
  value: string;
  secure: boolean;
  httpOnly: boolean;
  /** As received in Set-Cookie, or "Session"; absent is a session cookie. */
  expires?: string;
}

export interface Workspace {
  id: string;
  name: string;
  description: string;
  color?: string;
  collections: CollectionNode[];
  history: HistoryEntry[];
  cookieJar: CookieRecord[];
  environments: Environment[];
  globalVariables: KeyValuePair[];
  members: unknown[];
  lastModified: number;
  membershipStatus: string;
}

/** The operations through which the workbench reads and writes workspaces (cloud or guest). */
export interface WorkspaceService {
  getAll(): Promise<Workspace[]>;
  getById(id: string): Promise<Workspace>;
  getWorkspaceData(id: string): Promise<Workspace>;
  create(name: string, description: string): Promise<Workspace>;
  update(workspace: Workspace): Promise<void>;
  delete(id: string): Promise<void>;
  getMembers(id: string): Promise<unknown[]>;
  inviteMember(...args: unknown[]): Promise<void>;
  updateMember(...args: unknown[]): Promise<void>;
  removeMember(...args: unknown[]): Promise<void>;
  acceptInvite(...args: unknown[]): Promise<void>;
  declineInvite(...args: unknown[]): Promise<void>;
}
