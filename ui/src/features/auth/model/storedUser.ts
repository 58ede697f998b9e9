// The signed-in user: the record lives in local storage, its token only in protected storage.
import type { SecretStore } from "@/lib/bridge/shell";

export const AUTH_USER_KEY = "quorvelin_auth_user";

export interface StoredUser {
  id: string | number;
  name: string;
  email: string;
  token: string;
  isEmailConfirmed?: boolean;
  isGuest?: boolean;
}

export const GUEST_USER: StoredUser = { id: "guest", name: "Guest", email: "", token: "", isGuest: true };

export interface PasswordAnswer {
  id?: string | number;
  email?: string;
  name?: string;
  token?: string;
}

export function userFromPasswordAnswer(answer: PasswordAnswer, typedEmail: string): StoredUser {
  return {
    id: answer.id ?? "0",
    email: answer.email ?? typedEmail,
    name: answer.name ?? typedEmail.split("@")[0],
    token: answer.token ?? "",
  };
}

export interface GoogleAnswer {
  id: number;
  name: string;
  email: string;
  token: string;
  permissions: string[];
}

export function userFromGoogleAnswer(answer: GoogleAnswer): StoredUser {
  return { id: String(answer.id), name: answer.name, email: answer.email, token: answer.token, isEmailConfirmed: true };
}

type KeyValueStorage = Pick<Storage, "getItem" | "setItem" | "removeItem">;

function parseRecord(text: string | null): Record<string, unknown> | null {
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

function withoutToken(user: StoredUser | Record<string, unknown>): Record<string, unknown> {
  const { token: _token, ...rest } = user as Record<string, unknown>;
  return rest;
}

/** Reads, writes and removes the stored user; keeps the token of the last read or write in memory. */
export class UserStore {
  private token = "";

  constructor(
    private readonly storage: KeyValueStorage,
    private readonly secrets: SecretStore,
  ) {}

  /** The token of the user last read or written; empty when there is none. */
  currentToken(): string {
    return this.token;
  }

  async read(): Promise<StoredUser | null> {
    const record = parseRecord(this.storage.getItem(AUTH_USER_KEY));
    if (!record) {
      this.token = "";
      return null;
    }
    // A record written before the token moved out of local storage: move it now.
    if ("token" in record) {
      const legacyToken = typeof record.token === "string" ? record.token : "";
      if (legacyToken !== "") await this.secrets.set(AUTH_USER_KEY, legacyToken);
      this.storage.setItem(AUTH_USER_KEY, JSON.stringify(withoutToken(record)));
    }
    // A guest never carries a token, even if an old one was left behind.
    const token = record.isGuest === true ? "" : ((await this.secrets.get(AUTH_USER_KEY)) ?? "");
    this.token = token;
    return { ...(record as unknown as StoredUser), token };
  }

  /** The token reaches protected storage before the record is written, so a failure leaves no half sign-in. */
  async write(user: StoredUser): Promise<void> {
    if (user.token !== "") await this.secrets.set(AUTH_USER_KEY, user.token);
    else await this.secrets.delete(AUTH_USER_KEY);
    this.storage.setItem(AUTH_USER_KEY, JSON.stringify(withoutToken(user)));
    this.token = user.token;
  }

  async remove(): Promise<void> {
    this.storage.removeItem(AUTH_USER_KEY);
    this.token = "";
    await this.secrets.delete(AUTH_USER_KEY);
  }
}
