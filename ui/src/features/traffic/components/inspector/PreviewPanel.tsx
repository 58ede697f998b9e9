// The response drawn as the browser would: image, drawing, page in its frame, JSON or text.
import { CodeText } from "@/features/response-viewer";
import { previewKind, prettyJson, svgImageSource } from "../../model/body";
import type { SessionDetail } from "../../model/records";
import { CapturedPage } from "./CapturedPage";
import styles from "./Inspector.module.css";

export function PreviewPanel({ detail, contentType, baseUrl }: { detail: SessionDetail | null; contentType: string | null; baseUrl: string }) {
  const body = detail?.responseBody;
  const kind = previewKind(body, detail?.isResponseJson ?? false, contentType);
  switch (kind) {
    case "none":
      return <p className={styles.none}>No response body to preview</p>;
    case "image":
      return (
        <div className={styles.checkerboard}>
          <img src={body!} alt="Response image" />
        </div>
      );
    case "svg":
      return (
        <div className={styles.checkerboard}>
          <img src={svgImageSource(body!)} alt="SVG drawing" />
        </div>
      );
    case "html":
      return <CapturedPage html={body!} baseUrl={baseUrl} />;
    case "json":
      return <CodeText className={styles.previewText} text={prettyJson(body!)} wrapped numbered={false} />;
    case "text":
      return <CodeText className={styles.previewText} text={body!} wrapped numbered={false} />;
  }
}
