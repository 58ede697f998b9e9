// The hand editor of the workspace's cookie jar. No working copy: every edit replaces the jar at once.
import { Cookie } from "lucide-react";
import { useMemo, useState, type KeyboardEvent } from "react";
import type { CookieRecord } from "@/features/workspace";
import { Button, Checkbox, ChevronDown, ChevronRight, DialogFrame, DialogTitle, Globe, IconButton, Input, Plus, Trash2, X } from "@/ui";
import { addCookie, addDomain, cookieCount, deleteCookie, deleteDomain, editCookie, expandForFilter, groupByDomain, type EditableField } from "../model/cookieEdits";
import styles from "./CookieManagerDialog.module.css";

export interface CookieManagerDialogProps {
  isOpen: boolean;
  onClose(): void;
  cookies: CookieRecord[];
  onUpdateCookies(cookies: CookieRecord[]): void;
}

const newId = () => crypto.randomUUID();

export function CookieManagerDialog(props: CookieManagerDialogProps) {
  return (
    <DialogFrame open={props.isOpen} onClose={props.onClose} className={styles.panel} closeByButtonOnly>
      {props.isOpen && <CookieManager {...props} />}
    </DialogFrame>
  );
}

function CookieManager({ onClose, cookies, onUpdateCookies }: CookieManagerDialogProps) {
  const [filter, setFilter] = useState("");
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(() => new Set());
  const [adding, setAdding] = useState(false);
  const [domainText, setDomainText] = useState("");
  const groups = useMemo(() => groupByDomain(cookies, filter), [cookies, filter]);

  // A filter opens every listed group, again after each change of the filter or of the jar; in
  // between, the user may collapse one.
  const [expandedFor, setExpandedFor] = useState<typeof groups | null>(null);
  if (expandedFor !== groups) {
    setExpandedFor(groups);
    const opened = expandForFilter(expanded, groups, filter);
    if (opened !== expanded) setExpanded(opened);
  }

  const toggle = (domain: string) => {
    const next = new Set(expanded);
    if (!next.delete(domain)) next.add(domain);
    setExpanded(next);
  };
  const closeForm = () => {
    setAdding(false);
    setDomainText("");
  };

  return (
    <>
      <header className={styles.header}>
        <Cookie size={18} aria-hidden="true" className={styles.headerIcon} />
        <div className={styles.titles}>
          <DialogTitle className={styles.title}>Cookie Manager</DialogTitle>
          <p className={styles.subtitle}>Manage cookies used in requests (Cookie Jar)</p>
        </div>
        <IconButton label="Close" icon={<X />} size="sm" noTooltip onClick={onClose} />
      </header>
      <div className={styles.toolbar}>
        <Input size="sm" className={styles.filter} placeholder="Filter domains..." aria-label="Filter domains" value={filter} onChange={(event) => setFilter(event.target.value)} />
        {cookies.length > 0 && (
          <Button variant="destructive" size="sm" onClick={() => onUpdateCookies([])}>
            Delete All
          </Button>
        )}
        <Button variant="outline" size="sm" onClick={() => setAdding(true)}>
          <Plus size={13} aria-hidden="true" />
          Add Domain
        </Button>
      </div>
      <div className={styles.body}>
        {adding && (
          <form
            className={styles.addForm}
            onSubmit={(event) => {
              event.preventDefault();
              onUpdateCookies(addDomain(cookies, domainText, newId));
              closeForm();
            }}
          >
            <label className={styles.field}>
              <span>Domain Name</span>
              <Input size="sm" autoFocus placeholder=".example.com" value={domainText} onChange={(event) => setDomainText(event.target.value)} />
            </label>
            <Button type="submit" size="sm">
              Add
            </Button>
            <Button variant="ghost" size="sm" onClick={closeForm}>
              Cancel
            </Button>
          </form>
        )}
        {groups.length === 0 && !adding && (
          <div className={styles.empty}>
            <Cookie size={28} aria-hidden="true" />
            No cookies found.
          </div>
        )}
        {groups.map((group) => (
          <DomainGroup
            key={group.domain}
            domain={group.domain}
            cookies={group.cookies}
            open={expanded.has(group.domain)}
            onToggle={() => toggle(group.domain)}
            onDeleteDomain={() => onUpdateCookies(deleteDomain(cookies, group.domain))}
            onAddCookie={() => {
              if (!expanded.has(group.domain)) toggle(group.domain);
              onUpdateCookies(addCookie(cookies, group.domain, newId));
            }}
            onEdit={(id, field, value) => onUpdateCookies(editCookie(cookies, id, field, value))}
            onDelete={(id) => onUpdateCookies(deleteCookie(cookies, id))}
          />
        ))}
      </div>
    </>
  );
}

interface DomainGroupProps {
  domain: string;
  cookies: CookieRecord[];
  open: boolean;
  onToggle(): void;
  onDeleteDomain(): void;
  onAddCookie(): void;
  onEdit<F extends EditableField>(id: string, field: F, value: CookieRecord[F]): void;
  onDelete(id: string): void;
}

/** A header action inside the toggling header: it acts on click, Enter or space and never toggles the group. */
function HeaderAction({ label, onAct, destructive }: { label: string; onAct(): void; destructive?: boolean }) {
  const act = (event: { stopPropagation(): void; preventDefault(): void }) => {
    event.stopPropagation();
    event.preventDefault();
    onAct();
  };
  return (
    <span
      role="button"
      tabIndex={0}
      className={[styles.headerAction, destructive && styles.destructive].filter(Boolean).join(" ")}
      onClick={act}
      onKeyDown={(event: KeyboardEvent) => {
        if (event.key === "Enter" || event.key === " ") act(event);
      }}
    >
      {label}
    </span>
  );
}

function DomainGroup({ domain, cookies, open, onToggle, onDeleteDomain, onAddCookie, onEdit, onDelete }: DomainGroupProps) {
  const Chevron = open ? ChevronDown : ChevronRight;
  return (
    <section className={styles.group} aria-label={domain}>
      {/* A div acting as the toggle: a button may not hold the header's own buttons. */}
      <div
        role="button"
        tabIndex={0}
        aria-expanded={open}
        className={styles.groupHeader}
        onClick={onToggle}
        onKeyDown={(event) => {
          if (event.target === event.currentTarget && (event.key === "Enter" || event.key === " ")) {
            event.preventDefault();
            onToggle();
          }
        }}
      >
        <Chevron size={14} aria-hidden="true" />
        <Globe size={14} aria-hidden="true" className={styles.globe} />
        <span className={styles.domain}>{domain}</span>
        <span className={styles.count}>{cookieCount(cookies.length)}</span>
        <span className={styles.spacer} />
        <HeaderAction label="Delete Domain" destructive onAct={onDeleteDomain} />
        <HeaderAction label="Add Cookie" onAct={onAddCookie} />
      </div>
      {open && (
        <div className={styles.cookies}>
          {cookies.map((cookie) => (
            <CookieBlock key={cookie.id} cookie={cookie} onEdit={onEdit} onDelete={onDelete} />
          ))}
        </div>
      )}
    </section>
  );
}

function CookieBlock({ cookie, onEdit, onDelete }: { cookie: CookieRecord } & Pick<DomainGroupProps, "onEdit" | "onDelete">) {
  const text = (field: "name" | "value" | "path" | "expires") => (event: { target: { value: string } }) => onEdit(cookie.id, field, event.target.value);
  return (
    <div className={styles.cookie} role="group" aria-label={`Cookie ${cookie.name}`}>
      <div className={styles.pair}>
        <Input size="sm" className={styles.mono} placeholder="Name" aria-label="Name" value={cookie.name} onChange={text("name")} />
        <Input size="sm" className={styles.mono} placeholder="Value" aria-label="Value" value={cookie.value} onChange={text("value")} />
        <IconButton label="Delete cookie" icon={<Trash2 />} size="sm" variant="destructive" noTooltip className={styles.deleteCookie} onClick={() => onDelete(cookie.id)} />
      </div>
      <div className={styles.details}>
        <label className={styles.field}>
          <span>Path</span>
          <Input size="sm" value={cookie.path} onChange={text("path")} />
        </label>
        <label className={styles.field}>
          <span>Expires</span>
          <Input size="sm" placeholder="Session" value={typeof cookie.expires === "string" ? cookie.expires : ""} onChange={text("expires")} />
        </label>
        <Checkbox label="HttpOnly" checked={cookie.httpOnly} onCheckedChange={(checked) => onEdit(cookie.id, "httpOnly", checked)} />
        <Checkbox label="Secure" checked={cookie.secure} onCheckedChange={(checked) => onEdit(cookie.id, "secure", checked)} />
      </div>
    </div>
  );
}
