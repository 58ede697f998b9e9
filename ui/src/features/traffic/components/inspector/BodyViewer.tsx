// A captured body: binary note, image, SVG (drawing or source), or text in HTML, JSON or Raw mode.
// Wire text is only ever text here; pages go into the sandboxed frame, drawings into <img>.
import { useMemo, useState } from "react";
import { FileArchive, FileQuestion, Film, Image, Scissors } from "lucide-react";
import { CodeText } from "@/features/response-viewer";
import { binaryKind, bodyShape, dataUrlType, defaultBodyMode, prettyJson, svgImageSource, type BinaryKind, type BodyMode } from "../../model/body";
import { bodyCutNotice } from "../../model/bodyCut";
import { formatSize } from "../../model/format";
import { CopyButton } from "../CopyButton";
import { CapturedPage } from "./CapturedPage";
import styles from "./BodyViewer.module.css";

export interface BodyViewerProps {
  body: string | null | undefined;
  isJson?: boolean;
  contentType?: string | null;
  /** Bytes; left out of the captions when unknown or 0. */
  size?: number;
  /** Relative addresses of a captured page resolve against it. */
  baseUrl?: string;
  /** The proxy kept less than `size` bytes of it. */
  cut?: boolean;
}

const BINARY_ICONS: Record<BinaryKind, typeof Image> = { image: Image, media: Film, archive: FileArchive, other: FileQuestion };

export function BodyViewer(props: BodyViewerProps) {
  const { body, size, cut } = props;
  const notice = useMemo(() => bodyCutNotice(cut, body, size ?? 0), [cut, body, size]);
  if (!notice) return <BodyContent {...props} />;
  return (
    <div className={styles.viewer}>
      <p className={styles.cut} role="note">
        <Scissors size={14} aria-hidden="true" />
        {notice}
      </p>
      {/* "No body" would be untrue of a body the store dropped. */}
      {(body || binaryKind(props.contentType)) && <BodyContent {...props} />}
    </div>
  );
}

function BodyContent({ body, isJson = false, contentType, size, baseUrl }: BodyViewerProps) {
  const shape = useMemo(() => bodyShape(body, isJson, contentType), [body, isJson, contentType]);
  const sizeText = size && size > 0 ? ` · ${formatSize(size)}` : "";

  if (shape.kind === "empty") return <p className={styles.note}>No body</p>;
  if (shape.kind === "binary") {
    const Icon = BINARY_ICONS[shape.binary];
    return (
      <p className={styles.note}>
        <Icon size={14} aria-hidden="true" /> Binary — {shape.label}
        {sizeText}
      </p>
    );
  }
  const text = body!;
  if (shape.kind === "image")
    return (
      <figure className={styles.figure}>
        <img className={styles.image} src={text} alt="Response image" />
        <figcaption className={styles.caption}>
          {dataUrlType(text)}
          {sizeText}
        </figcaption>
      </figure>
    );
  if (shape.kind === "svg") return <SvgBody key={text} svg={text} />;
  return <TextBody key={text} text={text} modes={shape.modes} baseUrl={baseUrl} />;
}

function ModeButtons<T extends string>({ modes, mode, onChange, text }: { modes: readonly T[]; mode: T; onChange(mode: T): void; text: string }) {
  return (
    <div className={styles.bar}>
      {modes.length > 1 && (
        <div className={styles.modes} role="group" aria-label="Body view">
          {modes.map((each) => (
            <button key={each} type="button" aria-pressed={each === mode} className={styles.mode} onClick={() => onChange(each)}>
              {each}
            </button>
          ))}
        </div>
      )}
      <span className={styles.spacer} />
      <CopyButton text={text} title="Copy body" label="Copy body" />
    </div>
  );
}

function SvgBody({ svg }: { svg: string }) {
  const [mode, setMode] = useState<"Preview" | "Source">("Preview");
  return (
    <div className={styles.viewer}>
      <ModeButtons<"Preview" | "Source"> modes={["Preview", "Source"]} mode={mode} onChange={setMode} text={svg} />
      {mode === "Preview" ? (
        <div className={styles.figure}>
          <img className={styles.image} src={svgImageSource(svg)} alt="SVG drawing" />
        </div>
      ) : (
        <CodeText className={styles.text} text={svg} wrapped numbered={false} />
      )}
    </div>
  );
}

// A new body remounts this (its key), which resets the chosen mode.
function TextBody({ text, modes, baseUrl }: { text: string; modes: BodyMode[]; baseUrl?: string }) {
  const [mode, setMode] = useState<BodyMode>(() => defaultBodyMode(modes));
  const pretty = useMemo(() => (mode === "JSON" ? prettyJson(text) : text), [mode, text]);
  return (
    <div className={styles.viewer}>
      <ModeButtons<BodyMode> modes={modes} mode={mode} onChange={setMode} text={text} />
      {mode === "HTML" ? <CapturedPage html={text} baseUrl={baseUrl} height={400} /> : <CodeText className={styles.text} text={pretty} wrapped numbered={false} />}
    </div>
  );
}
