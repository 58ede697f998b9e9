// Every primitive and shared component in its states, for development and the browser tests.
// Each file in sections/ exports `title` and `Section`; they are gathered here in name order.
import type { ComponentType } from "react";
import styles from "./GalleryPage.module.css";

interface SectionModule {
  title: string;
  Section: ComponentType;
}

const sections = Object.entries(import.meta.glob<SectionModule>("./sections/*.tsx", { eager: true }))
  .sort(([a], [b]) => a.localeCompare(b))
  .map(([path, module]) => ({ id: path.replace(/^.*\/|\.tsx$/g, ""), ...module }));

export function GalleryPage() {
  return (
    <main className={styles.page}>
      <h1>Gallery</h1>
      {sections.map(({ id, title, Section }) => (
        <section key={id} className={styles.section} data-gallery-section={id} aria-labelledby={`gallery-${id}`}>
          <h2 id={`gallery-${id}`}>{title}</h2>
          <Section />
        </section>
      ))}
    </main>
  );
}
