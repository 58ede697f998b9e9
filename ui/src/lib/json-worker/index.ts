export { jsonOffThread, pageJsonWorker, NOT_JSON, type JsonOffThread, type JsonWorker } from "./offThread";
