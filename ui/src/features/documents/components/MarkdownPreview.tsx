// The rendered document: CommonMark with the GitHub extensions. HTML in the text stays text, and an
// address with a scheme outside the allowed ones is emptied (the renderer's default address rule).
import type { ComponentProps } from "react";
import Markdown, { type Components } from "react-markdown";
import remarkGfm from "remark-gfm";
import styles from "./MarkdownPreview.module.css";

const REMARK_PLUGINS = [remarkGfm];

// A link opens away from the workbench, never in its place (footnotes jump within the page); an
// emptied link is only its text.
function Link({ href, children, node: _node, ...rest }: ComponentProps<"a"> & { node?: unknown }) {
  if (!href) return <span className={styles.deadLink}>{children}</span>;
  if (href.startsWith("#")) return <a {...rest} href={href}>{children}</a>;
  return (
    <a {...rest} href={href} target="_blank" rel="noopener noreferrer">
      {children}
    </a>
  );
}

function Image({ src, alt, node: _node, ...rest }: ComponentProps<"img"> & { node?: unknown }) {
  return <img {...rest} alt={alt ?? ""} {...(src ? { src } : {})} />;
}

const COMPONENTS: Components = { a: Link, img: Image };

export function MarkdownPreview({ content }: { content: string }) {
  return (
    <div className={styles.scroller}>
      <article className={styles.prose} aria-label="Preview">
        <Markdown remarkPlugins={REMARK_PLUGINS} components={COMPONENTS}>
          {content}
        </Markdown>
      </article>
    </div>
  );
}
