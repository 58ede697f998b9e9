// The mock records as the interface keeps them, and the values every new record starts with.
// The back end reads the same records; `autoStart`, `record`, the route's `description` and the
// ids of rules and headers are the interface's own.

export type MockMethod = "ANY" | "GET" | "POST" | "PUT" | "PATCH" | "DELETE" | "HEAD" | "OPTIONS";
export type RuleTarget = "header" | "query" | "param" | "body" | "cookie" | "method" | "path";
export type RuleOperator = "equals" | "notEquals" | "contains" | "notContains" | "regex" | "exists" | "notExists";
export type ResponseMode = "rules" | "sequential" | "random";
export type NetworkFault = "none" | "drop" | "hang";

export interface MockKeyValue {
  id: string;
  key: string;
  value: string;
  enabled: boolean;
  type?: string;
}

export interface MockRule {
  id: string;
  target: RuleTarget;
  key: string;
  operator: RuleOperator;
  value: string;
}

export interface MockResponse {
  id: string;
  name: string;
  status: number;
  headers: MockKeyValue[];
  body: string;
  bodyType: "inline" | "file";
  filePath: string;
  latencyMs: number;
  isDefault: boolean;
  rules: MockRule[];
  rulesOperator: "and" | "or";
  templating: boolean;
  fault: NetworkFault;
}

export interface MockRoute {
  id: string;
  enabled: boolean;
  method: MockMethod;
  path: string;
  description: string;
  kind: "http" | "crud";
  responseMode: ResponseMode;
  responses: MockResponse[];
  crudIdField: string;
  crudData: string;
}

export interface MockChaos {
  enabled: boolean;
  errorRate: number;
  errorStatus: number;
  jitterMs: number;
}

export interface MockServer {
  id: string;
  name: string;
  port: number;
  exposeLan: boolean;
  basePath: string;
  cors: boolean;
  latencyMs: number;
  headers: MockKeyValue[];
  proxyEnabled: boolean;
  proxyTarget: string;
  record: boolean;
  chaos: MockChaos;
  routes: MockRoute[];
  autoStart: boolean;
}

export const HTTP_METHODS = ["GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS"] as const;

export const newId = (): string => crypto.randomUUID();

export const newHeader = (key: string, value: string, values: Partial<MockKeyValue> = {}): MockKeyValue => ({
  id: newId(),
  key,
  value,
  enabled: true,
  ...values,
});

export const newRule = (values: Partial<MockRule> = {}): MockRule => ({
  id: newId(),
  target: "header",
  key: "",
  operator: "equals",
  value: "",
  ...values,
});

export const newResponse = (values: Partial<MockResponse> = {}): MockResponse => ({
  id: newId(),
  name: "",
  status: 200,
  headers: [],
  body: "",
  bodyType: "inline",
  filePath: "",
  latencyMs: 0,
  isDefault: false,
  rules: [],
  rulesOperator: "and",
  templating: true,
  fault: "none",
  ...values,
});

export const newRoute = (values: Partial<MockRoute> = {}): MockRoute => ({
  id: newId(),
  enabled: true,
  method: "GET",
  path: "/",
  description: "",
  kind: "http",
  responseMode: "rules",
  responses: [newResponse({ isDefault: true, name: "Default" })],
  crudIdField: "id",
  crudData: "[]",
  ...values,
});

export const defaultChaos = (): MockChaos => ({ enabled: false, errorRate: 10, errorStatus: 500, jitterMs: 0 });

export const newServer = (values: Partial<MockServer> = {}): MockServer => ({
  id: newId(),
  name: "New Mock API",
  port: 3000,
  exposeLan: false,
  basePath: "",
  cors: true,
  latencyMs: 0,
  headers: [],
  proxyEnabled: false,
  proxyTarget: "",
  record: false,
  chaos: defaultChaos(),
  routes: [],
  autoStart: false,
  ...values,
});
