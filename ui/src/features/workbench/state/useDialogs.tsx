// The workbench's shared dialogs as promises: ask, tell and prompt from any action.
import { useCallback, useState, type ReactNode } from "react";
import { AlertDialog, ConfirmDialog, NamePrompt } from "@/ui";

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

/** Dialogs asked for while one is open wait their turn, so no question is dropped. */
export function useDialogs(): Dialogs {
  const [queue, setQueue] = useState<Open[]>([]);
  const open = queue[0] ?? null;
  const enqueue = useCallback((dialog: Open) => setQueue((current) => [...current, dialog]), []);
  const close = () => setQueue((current) => current.slice(1));

  const confirm = useCallback(
    (request: ConfirmRequest) => new Promise<boolean>((resolve) => enqueue({ kind: "confirm", request, answer: resolve })),
    [enqueue],
  );
  const alert = useCallback(
    (title: string, message: string) => new Promise<void>((resolve) => enqueue({ kind: "alert", title, message, done: resolve })),
    [enqueue],
  );
  const prompt = useCallback(
    (request: PromptRequest) => new Promise<string | null>((resolve) => enqueue({ kind: "prompt", request, answer: resolve })),
    [enqueue],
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
          close();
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
          close();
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
          close();
          open.answer(name);
        }}
      />
    );
  }
  return { confirm, alert, prompt, element };
}
