// The session feed: summaries in arrival order, a finished session replacing its start in place.
import type { SessionSummary } from "./records";

/** A proxy left running for days must not grow the page without end; the oldest go first. */
export const FEED_LIMIT = 50_000;

export interface FeedEvent {
  /** "start": a request was seen; "end": finished, tunnelled or aborted. */
  kind: "start" | "end";
  session: SessionSummary;
}

export interface Feed {
  readonly sessions: readonly SessionSummary[];
  /** Id to arrival number; its place in `sessions` is the arrival number minus `dropped`. */
  readonly arrivals: ReadonlyMap<string, number>;
  /** How many of the oldest were dropped for the limit. */
  readonly dropped: number;
}

export const emptyFeed = (): Feed => ({ sessions: [], arrivals: new Map(), dropped: 0 });

export function sessionInFeed(feed: Feed, id: string): SessionSummary | undefined {
  const arrival = feed.arrivals.get(id);
  return arrival === undefined ? undefined : feed.sessions[arrival - feed.dropped];
}

/**
 * Applies a batch of events at once. The returned feed takes over the arrival map of the one it
 * was given (copying 50,000 entries per frame would cost more than the batch), so the old feed
 * must not be used afterwards.
 */
export function applyFeedEvents(feed: Feed, events: readonly FeedEvent[], limit = FEED_LIMIT): Feed {
  if (events.length === 0) return feed;
  let sessions = feed.sessions.slice();
  let dropped = feed.dropped;
  const arrivals = feed.arrivals as Map<string, number>;
  for (const { kind, session } of events) {
    const arrival = arrivals.get(session.id);
    if (arrival !== undefined) {
      // A late start of a session already listed is ignored; an end replaces it where it stands.
      if (kind === "end") sessions[arrival - dropped] = session;
      continue;
    }
    arrivals.set(session.id, dropped + sessions.length);
    sessions.push(session);
  }
  const excess = sessions.length - limit;
  if (excess > 0) {
    for (let i = 0; i < excess; i++) arrivals.delete(sessions[i].id);
    sessions = sessions.slice(excess);
    dropped += excess;
  }
  return { sessions, arrivals, dropped };
}
