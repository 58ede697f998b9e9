// Local helpers of the request editor: static checks of a request and extraction of its literal values into variables.
export { checkRequest, type RequestFinding, type FindingSeverity } from "./model/checkRequest";
export {
  findExtractionCandidates,
  applyExtraction,
  type ExtractionCandidate,
  type ExtractionSelection,
  type ExtractionTarget,
} from "./model/extraction";
export { DiagnosisList } from "./components/DiagnosisList";
export { ExtractionView, type ExtractionViewProps } from "./components/ExtractionView";
