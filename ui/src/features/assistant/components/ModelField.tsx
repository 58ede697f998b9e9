// The model field: free text, with the loaded model names offered as a filtered list below it.
import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { ChevronDown, IconButton, Input } from "@/ui";
import { matchModels } from "../model/modelFilter";
import styles from "./AssistantPanel.module.css";

interface ModelFieldProps {
  value: string;
  onChange: (value: string) => void;
  placeholder: string;
  models: readonly string[] | null;
}

export function ModelField({ value, onChange, placeholder, models }: ModelFieldProps) {
  const [open, setOpen] = useState(false);
  const [highlight, setHighlight] = useState(0);
  const box = useRef<HTMLDivElement>(null);
  const listId = useId();
  const { shown, more } = matchModels(models ?? [], value);
  const hasList = models !== null && models.length > 0;

  useEffect(() => {
    if (!open) return;
    const closeOutside = (event: MouseEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", closeOutside);
    return () => document.removeEventListener("mousedown", closeOutside);
  }, [open]);

  useEffect(() => {
    box.current?.querySelector(`[data-index="${highlight}"]`)?.scrollIntoView?.({ block: "nearest" });
  }, [highlight, open]);

  const take = (name: string) => {
    onChange(name);
    setOpen(false);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (!hasList) return;
    if (event.key === "ArrowDown") {
      event.preventDefault();
      if (!open) {
        setOpen(true);
        setHighlight(0);
      } else setHighlight((index) => Math.min(index + 1, shown.length - 1));
    } else if (event.key === "ArrowUp") {
      event.preventDefault();
      setHighlight((index) => Math.max(index - 1, 0));
    } else if (event.key === "Enter" && open && shown[highlight]) {
      event.preventDefault();
      take(shown[highlight]);
    } else if (event.key === "Escape" && open) {
      event.preventDefault();
      setOpen(false);
    }
  };

  return (
    <div className={styles.combo} ref={box}>
      <div className={styles.comboRow}>
        <Input
          aria-label="Modelo"
          role="combobox"
          aria-expanded={open}
          aria-controls={listId}
          value={value}
          placeholder={placeholder}
          spellCheck={false}
          onChange={(event) => {
            onChange(event.target.value);
            setHighlight(0);
            if (hasList) setOpen(true);
          }}
          onKeyDown={onKeyDown}
        />
        {hasList && (
          <IconButton size="sm" label="Ver modelos" icon={<ChevronDown size={14} />} onClick={() => setOpen((was) => !was)} />
        )}
      </div>
      {open && hasList && (
        <ul className={styles.comboList} id={listId} role="listbox" aria-label="Modelos">
          {shown.map((name, index) => (
            <li
              key={name}
              role="option"
              data-index={index}
              aria-selected={index === highlight}
              className={styles.comboOption}
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => take(name)}
              onMouseEnter={() => setHighlight(index)}
            >
              {name}
            </li>
          ))}
          {more > 0 && <li className={styles.comboNote}>{`+${more} — refine a busca`}</li>}
          {shown.length === 0 && (
            <li className={styles.comboNote}>{`Nenhum modelo casa com “${value}”. O texto digitado será usado mesmo assim.`}</li>
          )}
        </ul>
      )}
    </div>
  );
}
