import { useState } from "react";
import { addFolder, CollectionSidebar, FolderSettingsDialog, moveNode, newFolder, removeNode, updateFolder } from "@/features/collections";
import { MarkdownDocumentEditor } from "@/features/documents";
import { newRequestTemplate, type CollectionNode, type FolderNode, type HistoryEntry } from "@/features/workspace";
import { Button } from "@/ui";
import styles from "./collections.module.css";

export const title = "Collection tree and Markdown documents";

const request = (id: string, name: string, method: string, url = "http://127.0.0.1:3000/users"): CollectionNode => ({
  id,
  type: "request",
  name,
  request: { ...newRequestTemplate(), id, name, method, url },
});

const SAMPLE: CollectionNode[] = [
  {
    id: "users",
    type: "folder",
    name: "Users API",
    isOpen: true,
    variables: [{ id: "v1", key: "host", value: "127.0.0.1:3000", enabled: true }],
    children: [
      request("list", "List users", "GET"),
      request("create", "Create user", "POST"),
      request("remove", "Remove user", "DELETE"),
      { id: "admin", type: "folder", name: "Admin", isOpen: true, variables: [], children: [request("opts", "Preflight", "OPTIONS")] },
      { id: "empty", type: "folder", name: "Drafts", isOpen: true, variables: [], children: [] },
    ],
  },
  { id: "readme", type: "doc", name: "README", docContent: "# Users API\n\nStart the server first." },
  request("health", "Health check", "HEAD"),
];

const HISTORY: HistoryEntry[] = [
  { id: "h1", method: "POST", url: "http://127.0.0.1:3000/users", timestamp: 2, useProxy: true },
  { id: "h2", method: "OPTIONS", url: "", timestamp: 1, useProxy: true },
];

/** 5,000 requests in 200 folders, every folder expanded: the rows on screen are the only ones drawn. */
function largeTree(): { nodes: CollectionNode[]; ids: Set<string> } {
  const nodes: CollectionNode[] = [];
  for (let f = 0; f < 200; f++)
    nodes.push({
      id: `f${f}`,
      type: "folder",
      name: `Folder ${f + 1}`,
      isOpen: true,
      variables: [],
      children: Array.from({ length: 25 }, (_, r) => request(`f${f}r${r}`, `Request ${f * 25 + r + 1}`, ["GET", "POST", "PUT", "PATCH", "DELETE"][r % 5])),
    });
  return { nodes, ids: new Set(nodes.map((n) => n.id)) };
}

const DOC = `# Users API

Calls of the **local** users service. ~~Old base URL~~ replaced by \`{{host}}\`.

| Method | Path |
| --- | --- |
| GET | /users |
| POST | /users |

- [x] list
- [ ] paging

> Raw HTML stays text: <b>not bold</b>. [A script link](javascript:alert(1)) has no address.
`;

export function Section() {
  const [collections, setCollections] = useState<CollectionNode[]>(SAMPLE);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(() => new Set(["users", "admin", "empty"]));
  const [folder, setFolder] = useState<FolderNode | null>(null);
  const [doc, setDoc] = useState(DOC);
  const [opened, setOpened] = useState("nothing yet");

  const toggle = (id: string) =>
    setExpanded((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  const loadLarge = () => {
    const large = largeTree();
    setCollections(large.nodes);
    setExpanded(large.ids);
  };

  return (
    <div className={styles.section}>
      <div className={styles.row}>
        <Button variant="outline" onClick={() => setCollections(SAMPLE)}>Sample tree</Button>
        <Button variant="outline" onClick={() => setCollections([])}>Empty</Button>
        <Button variant="outline" onClick={loadLarge}>5,000 requests</Button>
        <span className={styles.label}>Opened: {opened}</span>
      </div>
      <div className={styles.panes}>
        <div className={styles.sidebar} data-testid="gallery-sidebar">
          <CollectionSidebar
            history={HISTORY}
            collections={collections}
            expandedIds={expanded}
            width={260}
            onSelectHistory={(entry) => setOpened(`history ${entry.method} ${entry.url || "Untitled"}`)}
            onSelectCollectionRequest={(node) => setOpened(node.name)}
            onNew={() => setOpened("new request")}
            onNewDoc={() => setOpened("new document")}
            onImport={() => setOpened("import")}
            onMoveItem={(dragged, target, position) => setCollections((c) => moveNode(c, dragged, target, position))}
            onCreateFolder={(parent) => setCollections((c) => addFolder(c, newFolder(crypto.randomUUID(), "New Collection"), parent))}
            onDeleteCollectionItem={(id) => setCollections((c) => removeNode(c, id).tree)}
            onToggleFolder={toggle}
            onEditFolder={setFolder}
            onRunFolder={(f) => setOpened(`run ${f.name}`)}
          />
        </div>
        <div className={styles.document}>
          <MarkdownDocumentEditor name="README" content={doc} onChange={setDoc} onSave={() => setOpened("saved README")} />
        </div>
      </div>
      <FolderSettingsDialog
        folder={folder}
        onSave={(id, name, variables) => setCollections((c) => updateFolder(c, id, name, variables))}
        onClose={() => setFolder(null)}
      />
    </div>
  );
}
