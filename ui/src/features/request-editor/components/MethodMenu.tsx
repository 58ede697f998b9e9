// The method selector: the method in its colour, and a list of the seven with the current one ticked.
import { HTTP_METHODS } from "@/features/workspace";
import { ChevronDown, Menu, MenuCheckboxItem, MenuLabel } from "@/ui";
import styles from "./MethodMenu.module.css";

/** The class that colours a method name; a method outside the seven has none. */
export function methodColorClass(method: string): string | undefined {
  return (HTTP_METHODS as readonly string[]).includes(method) ? styles[method.toLowerCase()] : undefined;
}

export function MethodMenu({ method, onChange }: { method: string; onChange: (method: string) => void }) {
  return (
    <Menu
      trigger={
        <button type="button" className={styles.trigger} aria-label={`Method ${method}`}>
          <span className={[styles.name, methodColorClass(method)].filter(Boolean).join(" ")}>{method}</span>
          <ChevronDown size={14} aria-hidden="true" />
        </button>
      }
    >
      <MenuLabel>Method</MenuLabel>
      {HTTP_METHODS.map((name) => (
        <MenuCheckboxItem key={name} checked={name === method} onCheckedChange={() => onChange(name)}>
          <span className={methodColorClass(name)}>{name}</span>
        </MenuCheckboxItem>
      ))}
    </Menu>
  );
}
