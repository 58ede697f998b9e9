import { useRef, useState, type ReactNode } from "react";
import {
  Button,
  Checkbox,
  ContextMenu,
  Copy,
  Dialog,
  IconButton,
  Input,
  Menu,
  MenuCheckboxItem,
  MenuItem,
  MenuLabel,
  MenuSeparator,
  Pencil,
  Plus,
  Popover,
  Select,
  SplitHandle,
  SplitPane,
  SplitPanel,
  Switch,
  Tab,
  TabList,
  TabPanel,
  Tabs,
  Tooltip,
  Trash2,
  VirtualList,
  MoreHorizontal,
  type ButtonVariant,
  type VirtualListHandle,
} from "@/ui";
import styles from "./primitives.module.css";

export const title = "Primitives";

const VARIANTS: ButtonVariant[] = ["default", "destructive", "outline", "secondary", "ghost", "link"];
const METHODS = ["GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS"].map((m) => ({ value: m, label: m }));
const ROWS = 10_000;

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className={styles.row}>
      <span className={styles.label}>{label}</span>
      <div className={styles.items}>{children}</div>
    </div>
  );
}

function Buttons() {
  return (
    <>
      <Row label="Button variants">
        {VARIANTS.map((variant) => (
          <Button key={variant} variant={variant}>
            {variant}
          </Button>
        ))}
      </Row>
      <Row label="Button sizes, disabled">
        <Button size="sm">Small</Button>
        <Button size="md">Medium</Button>
        <Button size="lg">Large</Button>
        <Button disabled>Disabled</Button>
        <Button variant="outline" disabled>
          Disabled outline
        </Button>
      </Row>
      <Row label="Icon buttons">
        <IconButton label="Add request" icon={<Plus />} size="sm" />
        <IconButton label="Rename" icon={<Pencil />} />
        <IconButton label="Duplicate" icon={<Copy />} variant="outline" size="lg" />
        <IconButton label="Delete" icon={<Trash2 />} variant="destructive" />
        <IconButton label="Disabled" icon={<Trash2 />} disabled />
        <Tooltip content="A tooltip on any focusable element">
          <Button variant="secondary">Hover or focus me</Button>
        </Tooltip>
      </Row>
    </>
  );
}

function Fields() {
  const [text, setText] = useState("https://api.example.test/users");
  const [method, setMethod] = useState("GET");
  const [checked, setChecked] = useState(true);
  const [mixed, setMixed] = useState<boolean | "indeterminate">("indeterminate");
  const [on, setOn] = useState(false);
  return (
    <>
      <Row label="Input">
        <Input aria-label="Address" value={text} onChange={(e) => setText(e.target.value)} className={styles.wide} />
        <Input aria-label="Empty" placeholder="Placeholder" />
        <Input aria-label="Invalid" invalid defaultValue="not a port" />
        <Input aria-label="Disabled" disabled defaultValue="disabled" />
        <Input aria-label="Small" size="sm" defaultValue="small" />
      </Row>
      <Row label="Select">
        <Select aria-label="Method" value={method} onValueChange={setMethod} options={METHODS} />
        <Select aria-label="Method, small" size="sm" value={method} onValueChange={setMethod} options={METHODS} />
        <Select aria-label="Method, invalid" invalid value="" placeholder="Pick one" onValueChange={setMethod} options={METHODS} />
        <Select aria-label="Method, disabled" disabled value={method} onValueChange={setMethod} options={METHODS} />
      </Row>
      <Row label="Checkbox, switch">
        <Checkbox checked={checked} onCheckedChange={setChecked} label="Follow redirects" />
        <Checkbox checked={mixed} onCheckedChange={setMixed} label="Some rows" />
        <Checkbox checked={false} onCheckedChange={() => {}} label="Disabled" disabled />
        <Checkbox checked={checked} onCheckedChange={setChecked} aria-label="Unlabelled" />
        <Switch checked={on} onCheckedChange={setOn} label="Verify TLS" />
        <Switch checked onCheckedChange={() => {}} label="Disabled on" disabled />
      </Row>
    </>
  );
}

function TabsSample() {
  return (
    <Row label="Tabs">
      <Tabs defaultValue="params" className={styles.tabs}>
        <TabList aria-label="Request parts">
          <Tab value="params" count={3}>
            Params
          </Tab>
          <Tab value="headers" count={12}>
            Headers
          </Tab>
          <Tab value="body" marker>
            Body
          </Tab>
          <Tab value="scripts">Scripts</Tab>
          <Tab value="disabled" disabled>
            Disabled
          </Tab>
        </TabList>
        <TabPanel value="params" className={styles.tabPanel}>
          Three query parameters.
        </TabPanel>
        <TabPanel value="headers" className={styles.tabPanel}>
          Twelve headers.
        </TabPanel>
        <TabPanel value="body" className={styles.tabPanel}>
          A JSON body.
        </TabPanel>
        <TabPanel value="scripts" className={styles.tabPanel}>
          No scripts.
        </TabPanel>
      </Tabs>
    </Row>
  );
}

function Menus() {
  const [wrap, setWrap] = useState(true);
  const [last, setLast] = useState("nothing yet");
  const items = (
    <>
      <MenuLabel>Request</MenuLabel>
      <MenuItem icon={<Pencil />} shortcut="F2" onSelect={() => setLast("Rename")}>
        Rename
      </MenuItem>
      <MenuItem icon={<Copy />} shortcut="Ctrl+D" onSelect={() => setLast("Duplicate")}>
        Duplicate
      </MenuItem>
      <MenuItem disabled>Move to… (disabled)</MenuItem>
      <MenuCheckboxItem checked={wrap} onCheckedChange={setWrap}>
        Wrap lines
      </MenuCheckboxItem>
      <MenuSeparator />
      <MenuItem icon={<Trash2 />} destructive shortcut="Del" onSelect={() => setLast("Delete")}>
        Delete
      </MenuItem>
    </>
  );
  return (
    <Row label="Menu, context menu, pop-over">
      <Menu trigger={<Button variant="outline">Open menu</Button>}>{items}</Menu>
      <Menu trigger={<IconButton label="More actions" icon={<MoreHorizontal />} variant="outline" />} align="end">
        {items}
      </Menu>
      <ContextMenu content={items}>
        <div className={styles.contextTarget} tabIndex={0}>
          Right-click here
        </div>
      </ContextMenu>
      <Popover trigger={<Button variant="secondary">Open pop-over</Button>} aria-label="Variable">
        <div className={styles.popover}>
          <strong>baseUrl</strong>
          <Input aria-label="Value" size="sm" defaultValue="https://api.example.test" />
        </div>
      </Popover>
      <span className={styles.note} data-testid="menu-last">
        Last chosen: {last}
      </span>
    </Row>
  );
}

function DialogSample() {
  const [open, setOpen] = useState(false);
  const [name, setName] = useState("New request");
  return (
    <Row label="Dialog">
      <Button onClick={() => setOpen(true)}>Open dialog</Button>
      <Dialog
        open={open}
        onOpenChange={setOpen}
        title="Rename request"
        description="The name shows in the tree and on the tab."
        footer={
          <>
            <Button variant="ghost" onClick={() => setOpen(false)}>
              Cancel
            </Button>
            <Button onClick={() => setOpen(false)}>Save</Button>
          </>
        }
      >
        <Input aria-label="Name" value={name} onChange={(e) => setName(e.target.value)} />
      </Dialog>
    </Row>
  );
}

function Panes() {
  return (
    <Row label="Split pane">
      <div className={styles.splitFrame}>
        <SplitPane orientation="horizontal">
          <SplitPanel defaultSize="30%" minSize="15%">
            <div className={styles.pane}>Left</div>
          </SplitPanel>
          <SplitHandle aria-label="Resize the side bar" />
          <SplitPanel minSize="20%">
            <SplitPane orientation="vertical">
              <SplitPanel defaultSize="50%" minSize="20%">
                <div className={styles.pane}>Top</div>
              </SplitPanel>
              <SplitHandle aria-label="Resize the response" />
              <SplitPanel minSize="20%">
                <div className={styles.pane}>Bottom</div>
              </SplitPanel>
            </SplitPane>
          </SplitPanel>
        </SplitPane>
      </div>
    </Row>
  );
}

function LongList() {
  const list = useRef<VirtualListHandle>(null);
  const [chosen, setChosen] = useState<number | null>(null);
  return (
    <Row label={`Virtual list (${ROWS.toLocaleString("en")} rows)`}>
      <div className={styles.listColumn}>
        <div className={styles.items}>
          <Button size="sm" variant="outline" onClick={() => list.current?.scrollToIndex(5_000, "start")}>
            Scroll to row 5,000
          </Button>
          <span className={styles.note}>Opened: {chosen === null ? "none" : `row ${chosen}`}</span>
        </div>
        <div className={styles.listFrame}>
          <VirtualList
            ref={list}
            aria-label="Sample rows"
            count={ROWS}
            estimateSize={28}
            onActivate={setChosen}
            renderItem={(index) => (
              <div className={styles.listRow}>
                <span className={styles.index}>{index}</span>
                <span>GET /users/{index}</span>
              </div>
            )}
          />
        </div>
      </div>
    </Row>
  );
}

export function Section() {
  return (
    <div className={styles.section}>
      <Buttons />
      <Fields />
      <TabsSample />
      <Menus />
      <DialogSample />
      <Panes />
      <LongList />
    </div>
  );
}
