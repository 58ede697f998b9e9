// Hovering a reference to a known variable shows its name, scope and value. A secret value stays
// masked until the reveal control is pressed; it is put into the page only then.
import { hoverTooltip } from "@codemirror/view";
import type { ScopeEntry, VariableScopeMap, VariableSource } from "@/features/variables";
import { lookUpVariable, referenceAt } from "../model/templateReferences";
import { SECRET_MASK } from "../model/variableCompletion";

const SOURCE_LABELS: Record<VariableSource, string> = { global: "Global", environment: "Environment", folder: "Folder" };

function element(tag: string, className: string, text = ""): HTMLElement {
  const node = document.createElement(tag);
  node.className = className;
  node.textContent = text;
  return node;
}

function tooltipContent(name: string, entry: ScopeEntry): HTMLElement {
  const box = element("div", "cm-variable-tooltip");
  const head = element("div", "cm-variable-tooltip-head");
  head.append(element("span", "cm-variable-tooltip-name", name), element("span", "cm-variable-tooltip-source", SOURCE_LABELS[entry.source]));
  const showValue = (node: HTMLElement) => {
    node.textContent = entry.value === "" ? "empty string" : entry.value;
    node.classList.toggle("cm-variable-tooltip-empty", entry.value === "");
  };
  const value = element("div", "cm-variable-tooltip-value");
  box.append(head, value);
  if (!entry.secret) {
    showValue(value);
    return box;
  }
  value.textContent = SECRET_MASK;
  const reveal = element("button", "cm-variable-tooltip-reveal", "Reveal") as HTMLButtonElement;
  reveal.type = "button";
  reveal.setAttribute("aria-pressed", "false");
  reveal.addEventListener("click", () => {
    const revealed = reveal.getAttribute("aria-pressed") !== "true";
    reveal.setAttribute("aria-pressed", String(revealed));
    reveal.textContent = revealed ? "Hide" : "Reveal";
    if (revealed) showValue(value);
    else value.textContent = SECRET_MASK;
  });
  box.append(reveal);
  return box;
}

export function variableTooltip(variables: VariableScopeMap) {
  return hoverTooltip((view, pos) => {
    const line = view.state.doc.lineAt(pos);
    const reference = referenceAt(line.text, pos - line.from, variables);
    const entry = reference && lookUpVariable(variables, reference.name);
    if (!reference || !entry) return null;
    return {
      pos: line.from + reference.from,
      end: line.from + reference.to,
      above: true,
      create: () => ({ dom: tooltipContent(reference.name, entry) }),
    };
  });
}
