import styles from "./Spinner.module.css";

/** A turning ring in the current text colour, for work under way. */
export function Spinner({ className }: { className?: string }) {
  return <span className={[styles.spinner, className].filter(Boolean).join(" ")} aria-hidden="true" />;
}

/** A button's label that turns into a spinner and its busy text while work runs. */
export function BusyLabel({ busy, text, busyText }: { busy: boolean; text: string; busyText: string }) {
  return busy ? (
    <>
      <Spinner />
      {busyText}
    </>
  ) : (
    <>{text}</>
  );
}
