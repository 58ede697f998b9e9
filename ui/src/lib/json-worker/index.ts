export { jsonOffThread, pageJsonWorker, NOT_JSON, type JsonOffThread, type JsonWorker, type PrettyHead } from "./offThread";
