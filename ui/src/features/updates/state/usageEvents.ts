// The page's one usage-event queue, posting to the cloud service.
import { apiBaseUrl, currentToken } from "@/features/auth";
import { appVersion } from "@/lib/bridge/shell";
import { UsageQueue } from "./usageQueue";

const pageQueue = new UsageQueue({
  storage: window.localStorage,
  baseUrl: apiBaseUrl,
  token: currentToken,
  version: appVersion,
  post: (url, init) => fetch(url, init),
  userAgent: navigator.userAgent,
  now: () => new Date(),
  makeId: () => crypto.randomUUID(),
});

/** Queues a usage event of the known set; anything else is dropped. */
export function track(name: string, properties?: Record<string, unknown>): void {
  pageQueue.track(name, properties);
}

/** Runs once per page load, from the root component. */
export function startUsageEvents(): void {
  void pageQueue.start(window);
}
