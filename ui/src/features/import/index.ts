// Requests brought in from outside forms.
export { parseCurlCommand, looksLikeCurlCommand, type ParsedCurl, type CurlBodyType } from "./model/parseCurlCommand";
