import * as RadixContextMenu from "@radix-ui/react-context-menu";
import type { ReactElement, ReactNode } from "react";
import { MenuFamilyContext } from "./MenuItems";
import styles from "./Menu.module.css";

interface ContextMenuProps {
  /** The element a right click (or the context-menu key) opens the menu on. */
  children: ReactElement;
  /** MenuItem, MenuCheckboxItem, MenuSeparator and MenuLabel rows. */
  content: ReactNode;
  disabled?: boolean;
  onOpenChange?: (open: boolean) => void;
}

export function ContextMenu({ children, content, disabled, onOpenChange }: ContextMenuProps) {
  return (
    <RadixContextMenu.Root onOpenChange={onOpenChange}>
      <RadixContextMenu.Trigger asChild disabled={disabled}>
        {children}
      </RadixContextMenu.Trigger>
      <RadixContextMenu.Portal>
        <RadixContextMenu.Content className={styles.content}>
          <MenuFamilyContext.Provider value={RadixContextMenu}>{content}</MenuFamilyContext.Provider>
        </RadixContextMenu.Content>
      </RadixContextMenu.Portal>
    </RadixContextMenu.Root>
  );
}
