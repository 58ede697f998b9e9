// Requests brought in from outside forms: collection files and API descriptions, and cURL commands.
export { parseCurlCommand, looksLikeCurlCommand, type ParsedCurl, type CurlBodyType } from "./model/parseCurlCommand";
export { detectImportFormat, type ImportFormat } from "./model/detectFormat";
export { importPostmanCollection } from "./model/postman";
export { importOpenApi } from "./model/openapi";
export { serverUrlOf } from "./model/serverUrl";
export { ImportCollectionDialog, type ImportCollectionDialogProps } from "./components/ImportCollectionDialog";
