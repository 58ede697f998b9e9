// Every primitive and shared component in its states, for development and the browser tests.
// Each file in sections/ exports `title` and `Section`; they are gathered here in name order.
// "?section=<file name>" shows one alone, so that a test drives it without the others' window-wide
// keys or background calls.
import type { ComponentType } from "react";
import { useSearchParams } from "react-router-dom";
import styles from "./GalleryPage.module.css";

interface SectionModule {
  title: string;
  Section: ComponentType;
}

const sections = Object.entries(import.meta.glob<SectionModule>("./sections/*.tsx", { eager: true }))
  .sort(([a], [b]) => a.localeCompare(b))
  .map(([path, module]) => ({ id: path.replace(/^.*\/|\.tsx$/g, ""), ...module }));

export function GalleryPage() {
  const [params] = useSearchParams();
  const only = params.get("section");
  const shown = only === null ? sections : sections.filter(({ id }) => id === only);
  return (
    <main className={styles.page}>
      <h1>Gallery</h1>
      {shown.map(({ id, title, Section }) => (
        <section key={id} className={styles.section} data-gallery-section={id} aria-labelledby={`gallery-${id}`}>
          <h2 id={`gallery-${id}`}>{title}</h2>
          <Section />
        </section>
      ))}
    </main>
  );
}
