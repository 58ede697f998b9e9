// Items shared by the drop-down Menu and the ContextMenu: each menu tells its items which Radix
// family to render through, so the same item components serve both.
import * as RadixContextMenu from "@radix-ui/react-context-menu";
import * as RadixDropdownMenu from "@radix-ui/react-dropdown-menu";
import { Check } from "lucide-react";
import { createContext, useContext, type ReactNode } from "react";
import styles from "./Menu.module.css";

type MenuFamily = typeof RadixDropdownMenu | typeof RadixContextMenu;
export const MenuFamilyContext = createContext<MenuFamily>(RadixDropdownMenu);

interface MenuItemProps {
  children: ReactNode;
  onSelect?: () => void;
  icon?: ReactNode;
  /** Key combination shown at the end of the row, as text. */
  shortcut?: string;
  destructive?: boolean;
  disabled?: boolean;
  /** Says, for one thing, why the entry is disabled. */
  title?: string;
}

export function MenuItem({ children, onSelect, icon, shortcut, destructive, disabled, title }: MenuItemProps) {
  const Family = useContext(MenuFamilyContext);
  return (
    <Family.Item
      onSelect={onSelect}
      disabled={disabled}
      title={title}
      className={[styles.item, destructive && styles.destructive].filter(Boolean).join(" ")}
    >
      <span className={styles.icon}>{icon}</span>
      <span className={styles.text}>{children}</span>
      {shortcut && <span className={styles.shortcut}>{shortcut}</span>}
    </Family.Item>
  );
}

interface MenuCheckboxItemProps {
  children: ReactNode;
  checked: boolean;
  onCheckedChange: (checked: boolean) => void;
  disabled?: boolean;
}

export function MenuCheckboxItem({ children, checked, onCheckedChange, disabled }: MenuCheckboxItemProps) {
  const Family = useContext(MenuFamilyContext);
  return (
    <Family.CheckboxItem checked={checked} onCheckedChange={onCheckedChange} disabled={disabled} className={styles.item}>
      <span className={styles.icon}>
        <Family.ItemIndicator>
          <Check size={14} />
        </Family.ItemIndicator>
      </span>
      <span className={styles.text}>{children}</span>
    </Family.CheckboxItem>
  );
}

export function MenuSeparator() {
  const Family = useContext(MenuFamilyContext);
  return <Family.Separator className={styles.separator} />;
}

export function MenuLabel({ children }: { children: ReactNode }) {
  const Family = useContext(MenuFamilyContext);
  return <Family.Label className={styles.label}>{children}</Family.Label>;
}
