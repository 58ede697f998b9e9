// The collection tree in the sidebar, its folder settings, and the tree's pure changes.
export { CollectionSidebar, type CollectionSidebarProps } from "./components/CollectionSidebar";
export { FolderSettingsDialog, type FolderSettingsDialogProps } from "./components/FolderSettingsDialog";
export { addFolder, changeNode, findNode, findPath, moveNode, newFolder, removeNode, subtreeIds, updateFolder, type DropPosition } from "./model/tree";
