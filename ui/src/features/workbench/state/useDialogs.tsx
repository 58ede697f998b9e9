// The workbench's shared dialogs as promises: ask, tell and prompt from any action.
import { useCallback, useState, type ReactNode } from "react";
import { AlertDialog, ConfirmDialog } from "../components/ConfirmDialog";
import { NamePrompt } from "../components/NamePrompt";

export interface ConfirmRequest {
  title: string;
  message: string;
  confirmText?: string;
  variant?: "danger" | "info";
}

export interface PromptRequest {
  title: string;
  defaultValue?: string;
  placeholder?: string;
  confirmText?: string;
}

type Open =
  | { kind: "confirm"; request: ConfirmRequest; answer(yes: boolean): void }
  | { kind: "alert"; title: string; message: string; done(): void }
  | { kind: "prompt"; request: PromptRequest; answer(name: string | null): void };

export interface Dialogs {
  confirm(request: ConfirmRequest): Promise<boolean>;
  alert(title: string, message: string): Promise<void>;
  prompt(request: PromptRequest): Promise<string | null>;
  /** Render this once; it draws whichever dialog is open. */
  element: ReactNode;
}

export function useDialogs(): Dialogs {
  const [open, setOpen] = useState<Open | null>(null);

  const confirm = useCallback(
    (request: ConfirmRequest) => new Promise<boolean>((resolve) => setOpen({ kind: "confirm", request, answer: resolve })),
    [],
  );
  const alert = useCallback((title: string, message: string) => new Promise<void>((resolve) => setOpen({ kind: "alert", title, message, done: resolve })), []);
  const prompt = useCallback(
    (request: PromptRequest) => new Promise<string | null>((resolve) => setOpen({ kind: "prompt", request, answer: resolve })),
    [],
  );

  let element: ReactNode = null;
  if (open?.kind === "confirm") {
    let confirmed = false;
    element = (
      <ConfirmDialog
        open
        {...open.request}
        onConfirm={() => (confirmed = true)}
        onClose={() => {
          setOpen(null);
          open.answer(confirmed);
        }}
      />
    );
  } else if (open?.kind === "alert") {
    element = (
      <AlertDialog
        open
        title={open.title}
        message={open.message}
        onClose={() => {
          setOpen(null);
          open.done();
        }}
      />
    );
  } else if (open?.kind === "prompt") {
    let name: string | null = null;
    element = (
      <NamePrompt
        open
        {...open.request}
        onSubmit={(entered) => (name = entered)}
        onClose={() => {
          setOpen(null);
          open.answer(name);
        }}
      />
    );
  }
  return { confirm, alert, prompt, element };
}
