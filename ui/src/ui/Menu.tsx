import * as RadixDropdownMenu from "@radix-ui/react-dropdown-menu";
import type { ReactElement, ReactNode } from "react";
import { MenuFamilyContext } from "./MenuItems";
import styles from "./Menu.module.css";

interface MenuProps {
  /** One button; Enter, Space or ArrowDown on it opens the menu. */
  trigger: ReactElement;
  children: ReactNode;
  align?: "start" | "center" | "end";
  side?: "top" | "right" | "bottom" | "left";
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
}

/** A drop-down menu of MenuItem, MenuCheckboxItem, MenuSeparator and MenuLabel rows. */
export function Menu({ trigger, children, align = "start", side = "bottom", open, onOpenChange }: MenuProps) {
  return (
    <RadixDropdownMenu.Root open={open} onOpenChange={onOpenChange}>
      <RadixDropdownMenu.Trigger asChild>{trigger}</RadixDropdownMenu.Trigger>
      <RadixDropdownMenu.Portal>
        <RadixDropdownMenu.Content align={align} side={side} sideOffset={4} className={styles.content}>
          <MenuFamilyContext.Provider value={RadixDropdownMenu}>{children}</MenuFamilyContext.Provider>
        </RadixDropdownMenu.Content>
      </RadixDropdownMenu.Portal>
    </RadixDropdownMenu.Root>
  );
}
