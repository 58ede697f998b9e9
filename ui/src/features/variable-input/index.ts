// The variable-aware text field and the key-value table every editing screen uses.
export { VariableField, type VariableFieldProps } from "./components/VariableField";
export { KeyValueTable, type KeyValueTableProps } from "./components/KeyValueTable";
export type { KeyValueRow } from "./model/rowEdits";
