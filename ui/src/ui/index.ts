// The interface's primitives: every screen builds from these. Styles come from tokens.css.
export { Button, buttonClass, type ButtonProps, type ButtonSize, type ButtonVariant } from "./Button"; // push button in six looks and three sizes
export { IconButton, type IconButtonProps } from "./IconButton"; // icon-only button; its label is its accessible name and tooltip
export { Input, type InputProps } from "./Input"; // one-line text input with an invalid state
export { Field, Alert, Divider } from "./Field"; // labelled input with error line; form alert; "or" rule
export { Select, type SelectOption, type SelectProps } from "./Select"; // pick one value from a list
export { Checkbox, type CheckboxProps } from "./Checkbox"; // on/off/indeterminate box, optionally labelled
export { Switch, type SwitchProps } from "./Switch"; // on/off toggle, optionally labelled
export { Tabs, TabList, Tab, TabPanel } from "./Tabs"; // tab set with optional count badge or marker per tab
export { Menu } from "./Menu"; // drop-down menu opened from a trigger button
export { ContextMenu } from "./ContextMenu"; // right-click menu over an element
export { MenuItem, MenuCheckboxItem, MenuSeparator, MenuLabel } from "./MenuItems"; // rows of Menu and ContextMenu
export { Dialog, DialogFrame, DialogTitle, type DialogFrameProps, type DialogProps } from "./Dialog"; // modal dialog with title, description, body and footer actions; a bare frame for dialogs with their own header
export { ConfirmDialog, AlertDialog, type ConfirmDialogProps, type AlertDialogProps } from "./ConfirmDialog"; // the shared confirmation ("danger" or "info") and its alert form with only "OK"
export { NamePrompt, type NamePromptProps } from "./NamePrompt"; // the shared dialog that asks for a name
export { Popover } from "./Popover"; // floating panel anchored to a trigger or another element
export { Tooltip, TooltipProvider } from "./Tooltip"; // hover/focus hint; the provider is mounted once in App
export { SplitPane, SplitPanel, SplitHandle } from "./SplitPane"; // resizable panes, sizes optionally saved
export { useLatest } from "./useLatest"; // the latest value, for callbacks that keep one identity
export { RowRenderProbe, ProbedRow } from "./RowRenderProbe"; // lets a test see which rows of a list rendered
export { useFocusedRowKept } from "./useFocusedRowKept"; // a windowed list keeps drawing the focused row
export { VirtualList, type VirtualListHandle, type VirtualListProps } from "./VirtualList"; // long list drawing only the rows in view
export { Spinner, BusyLabel } from "./Spinner"; // busy ring; button label that shows it while work runs
export { GoogleMark } from "./GoogleMark"; // Google's "G" for the sign-in button
export { LoadingScreen } from "./LoadingScreen"; // whole-window "Loading..." while a page or the user loads
export * from "./icons"; // lucide-react line icons the interface uses
