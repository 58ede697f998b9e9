// Read-only code view with line numbers, light colouring and size limits for big bodies.
import { useEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { Check, Copy, IconButton, WrapText } from "@/ui";
import { blockLineNumbers, displayPlan, textSizeLabel, type TextBlock } from "../model/codeLimits";
import type { CodeLanguage } from "../model/content";
import { colourPieces, piecesByLine, type Piece } from "../model/highlight";
import styles from "./CodeViewer.module.css";

export interface CodeViewerProps {
  code: string;
  language?: CodeLanguage;
  /** Whether lines wrap at first; the header's switch changes it. */
  wrap?: boolean;
}

const COPIED_MS = 2000;
/** The line height of the code font, for the room a block not yet laid out takes. */
const LINE_PX = 18;

interface BlockProps {
  block: TextBlock;
  pieces: Piece[] | null;
  wrapped: boolean;
  /** Laid out only when scrolled near; the rest of a large text waits at its estimated height. */
  deferred: boolean;
}

/** Wrapped text is drawn line by line, each with its number, so the numbers stay beside their lines. */
function WrappedLines({ block, pieces }: { block: TextBlock; pieces: Piece[] | null }) {
  const lines = useMemo(() => (pieces ? piecesByLine(pieces) : block.text.split("\n").map((line) => [line])), [block, pieces]);
  return (
    <>
      {lines.map((line, index) => (
        <div key={index} className={styles.line} data-line>
          <ColouredText pieces={line} />
        </div>
      ))}
    </>
  );
}

function Block({ block, pieces, wrapped, deferred }: BlockProps) {
  const numbers = useMemo(() => blockLineNumbers(block), [block]);
  const classes = deferred ? `${styles.block} ${styles.deferred}` : styles.block;
  return (
    <div className={classes} style={deferred ? { containIntrinsicSize: `auto ${block.lineCount * LINE_PX}px` } : undefined}>
      {!wrapped && (
        <pre className={styles.gutter} aria-hidden="true">
          {numbers}
        </pre>
      )}
      <pre className={styles.code} data-code-block style={wrapped ? { counterReset: `line ${block.firstLine - 1}` } : undefined}>
        {wrapped ? <WrappedLines block={block} pieces={pieces} /> : pieces ? <ColouredText pieces={pieces} /> : block.text}
      </pre>
    </div>
  );
}

function ColouredText({ pieces }: { pieces: Piece[] }) {
  return (
    <>
      {pieces.map((piece, index) =>
        typeof piece === "string" ? (
          piece
        ) : (
          <span key={index} className={styles[piece.kind]}>
            {piece.text}
          </span>
        ),
      )}
    </>
  );
}

function useCopiedFlag(): [boolean, () => void] {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(timer.current), []);
  const flag = () => {
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };
  return [copied, flag];
}

export function CodeViewer({ code, language = "text", wrap = false }: CodeViewerProps) {
  const [wrapped, setWrapped] = useState(wrap);
  const [copied, flagCopied] = useCopiedFlag();
  const plan = useMemo(() => displayPlan(code), [code]);
  const pieces = useMemo(() => (plan.coloured ? colourPieces(plan.shown, language) : null), [plan, language]);

  const copy = () => {
    navigator.clipboard.writeText(code).then(flagCopied, (error) => console.error("Copying the response failed:", error));
  };

  return (
    <div className={styles.viewer}>
      <div className={styles.header}>
        <span className={styles.language}>{language.toUpperCase()}</span>
        <span className={styles.size}>{textSizeLabel(code)}</span>
        <span className={styles.spacer} />
        <IconButton
          size="sm"
          label="Toggle Word Wrap"
          className={styles.tool}
          aria-pressed={wrapped}
          icon={<WrapText size={14} />}
          onClick={() => setWrapped((on) => !on)}
        />
        <IconButton size="sm" label="Copy to Clipboard" icon={copied ? <Check size={14} data-copied /> : <Copy size={14} />} onClick={copy} />
      </div>
      {plan.notice && (
        <p className={styles.notice} role="note">
          {plan.notice}
        </p>
      )}
      <div className={styles.scroller}>
        <div className={wrapped ? `${styles.lines} ${styles.wrapped}` : styles.lines} data-wrapped={wrapped} style={{ "--gutter-digits": String(plan.lastLine).length } as CSSProperties}>
          {plan.blocks.map((block) => (
            <Block key={block.firstLine} block={block} pieces={pieces} wrapped={wrapped} deferred={!plan.coloured} />
          ))}
        </div>
      </div>
    </div>
  );
}
