export { jsonOffThread, pageJsonWorker, NOT_JSON, ABANDONED, type JsonOffThread, type JsonWorker, type PrettyHead } from "./offThread";
