import { useState } from "react";
import { CookieManagerDialog } from "@/features/cookies";
import { EnvironmentsDialog, GlobalVariablesDialog } from "@/features/environments";
import { RunnerDialog } from "@/features/runner";
import type { RunResult } from "@/features/sending";
import type { CookieRecord, Environment, FolderNode, HttpRequest, KeyValuePair } from "@/features/workspace";
import { newRequestTemplate } from "@/features/workspace";
import { Button } from "@/ui";
import styles from "./environments.module.css";

export const title = "Environments, cookies and the folder runner";

const row = (key: string, value: string, secret = false): KeyValuePair => ({ id: key, key, value, enabled: true, secret });

const ENVIRONMENTS: Environment[] = [
  { id: "dev", name: "Development", variables: [row("host", "localhost:3000"), row("token", "dev-secret-token", true)] },
  { id: "prod", name: "Production", variables: [row("host", "api.example.com")] },
];

const JAR: CookieRecord[] = [
  { id: "c1", domain: ".example.com", path: "/", name: "session", value: "abc123", secure: true, httpOnly: true, expires: "Session" },
  { id: "c2", domain: "api.example.com", path: "/v1", name: "theme", value: "dark", secure: false, httpOnly: false },
  { id: "c3", domain: "api.example.com", path: "/", name: "seen", value: "1", secure: false, httpOnly: false, expires: "Wed, 01 Jan 2020 00:00:00 GMT" },
];

const saved = (id: string, name: string, method: string): FolderNode["children"][number] => ({
  id, type: "request", name, request: { ...newRequestTemplate(), id, name, method, url: `https://api.example.com/${id}` },
});

const FOLDER: FolderNode = {
  id: "f", type: "folder", name: "Checkout", isOpen: true,
  children: [
    saved("login", "Login", "POST"),
    { id: "sub", type: "folder", name: "Cart", isOpen: true, children: [saved("add", "Add item", "PUT"), saved("missing", "Missing item", "GET")] },
    saved("pay", "Pay", "POST"),
    saved("down", "Offline service", "DELETE"),
  ],
};

/** Answers in the gallery without the network: a passing login, a 404, a failing test and a refused connection. */
async function galleryPipeline(request: HttpRequest, _jar: readonly CookieRecord[], values: Record<string, string>): Promise<RunResult> {
  await new Promise((done) => setTimeout(done, 400));
  const status = { missing: 404, down: 0 }[request.id as "missing" | "down"] ?? 200;
  return {
    response: {
      url: request.url, status, statusText: status === 0 ? "System Error" : "OK", time: 40 + request.name.length, size: 10, headers: {},
      body: "", data: "", rawBody: "", isJson: false, setCookies: [],
      ...(status === 0 ? { error: "connect ECONNREFUSED" } : {}),
    },
    testResults: request.id === "pay" ? [{ name: "status is 201", passed: false, error: "expected 200 to equal 201" }, { name: "has id", passed: true }] : [],
    scriptLogs: request.id === "login" ? [{ level: "log", message: "logged in" }] : [],
    variableChanges: request.id === "login" ? { ...values, authToken: "t-1" } : values,
    unresolvedVariables: request.id === "add" ? ["cartId"] : [],
  };
}

type Open = "environments" | "globals" | "cookies" | "runner" | null;

export function Section() {
  const [open, setOpen] = useState<Open>(null);
  const [environments, setEnvironments] = useState(ENVIRONMENTS);
  const [active, setActive] = useState<string | null>("dev");
  const [globals, setGlobals] = useState([row("apiVersion", "v1")]);
  const [jar, setJar] = useState(JAR);
  const close = () => setOpen(null);
  return (
    <div className={styles.row}>
      <Button variant="outline" onClick={() => setOpen("environments")}>
        Environments
      </Button>
      <Button variant="outline" onClick={() => setOpen("globals")}>
        Global Variables
      </Button>
      <Button variant="outline" onClick={() => setOpen("cookies")}>
        Cookie Manager
      </Button>
      <Button variant="outline" onClick={() => setOpen("runner")}>
        Runner
      </Button>
      <EnvironmentsDialog isOpen={open === "environments"} onClose={close} environments={environments} activeEnvironmentId={active} onActivate={setActive} onSave={setEnvironments} />
      <GlobalVariablesDialog isOpen={open === "globals"} onClose={close} variables={globals} onSave={setGlobals} />
      <CookieManagerDialog isOpen={open === "cookies"} onClose={close} cookies={jar} onUpdateCookies={setJar} />
      {open === "runner" && (
        <RunnerDialog folder={FOLDER} cookieJar={jar} resolveVariables={() => ({})} onStepComplete={() => {}} onClose={close} pipeline={() => galleryPipeline} track={() => {}} />
      )}
    </div>
  );
}
