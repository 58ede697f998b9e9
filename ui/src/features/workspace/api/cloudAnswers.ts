// What the cloud service answers is checked before it becomes a working copy: a single workspace
// answer (the poll, a creation) that lacks a workspace's lists, or carries a list that does not read,
// would otherwise empty the working copy and the next save would write that emptiness back. The list
// is checked entry by entry, so one unreadable workspace never locks the user out of the others.
import { z } from "zod";

const listText = z.string().refine((text) => {
  if (text === "") return true;
  try {
    return Array.isArray(JSON.parse(text));
  } catch {
    return false;
  }
}, "is not a JSON list");

const head = {
  id: z.string().min(1),
  name: z.string(),
  description: z.string().nullish(),
  color: z.string().nullish(),
  lastModified: z.number().nullish(),
  membershipStatus: z.string().nullish(),
};

const lists = {
  collectionsJson: listText,
  historyJson: listText,
  cookieJarJson: listText,
  environmentsJson: listText.optional(),
  globalVariablesJson: listText.optional(),
};

const whole = z.object({ ...head, ...lists });
// An invitation may come without the lists (they are read once it is accepted); a list that is
// there must still read.
const invitation = z.object({ ...head, ...z.object(lists).partial().shape });
// An entry of the list opens as it is: a list text that is absent or does not read is an empty list.
const listEntry = z.object({
  ...head,
  collectionsJson: z.unknown(),
  historyJson: z.unknown(),
  cookieJarJson: z.unknown(),
  environmentsJson: z.unknown(),
  globalVariablesJson: z.unknown(),
});

const member = z
  .object({
    id: z.union([z.string(), z.number()]),
    userId: z.number().nullish(),
    workspaceId: z.union([z.string(), z.number()]).nullish(),
    email: z.string(),
    role: z.string(),
    status: z.string(),
    name: z.string().nullish(),
    user: z.unknown(),
  })
  .strip();

export type CloudMember = z.infer<typeof member>;

export class MalformedAnswerError extends Error {
  constructor(what: string, issues: z.ZodIssue[]) {
    const first = issues[0];
    const where = first && first.path.length > 0 ? ` (${first.path.join(".")}: ${first.message})` : first ? ` (${first.message})` : "";
    super(`The cloud service sent a malformed ${what}${where}.`);
    this.name = "MalformedAnswerError";
  }
}

function check<T>(schema: z.ZodType<T>, what: string, value: unknown): T {
  const result = schema.safeParse(value);
  if (!result.success) throw new MalformedAnswerError(what, result.error.issues);
  return result.data;
}

const isInvitation = (value: unknown) =>
  typeof value === "object" && value !== null && (value as { membershipStatus?: unknown }).membershipStatus === "pending";

export const checkWorkspace = (value: unknown) => check(isInvitation(value) ? invitation : whole, "workspace", value);

/** The list's workspaces; an entry that is not a workspace at all is left out with a console line. */
export function checkWorkspaceList(value: unknown) {
  return check(z.array(z.unknown()), "workspace list", value).flatMap((entry, index) => {
    const result = listEntry.safeParse(entry);
    if (result.success) return [result.data];
    console.warn(`Workspace list: left out entry ${index}: ${new MalformedAnswerError("workspace", result.error.issues).message}`);
    return [];
  });
}
export const checkMembers = (value: unknown) => check(z.array(member), "member list", value);
