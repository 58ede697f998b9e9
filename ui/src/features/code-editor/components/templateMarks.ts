// Marks every "{{name}}" reference as resolvable or not. The decorator rescans only the lines an
// edit touched; the marks sit above every other decoration.
import { Prec, type Extension } from "@codemirror/state";
import { Decoration, MatchDecorator, ViewPlugin, type DecorationSet, type EditorView, type ViewUpdate } from "@codemirror/view";
import type { VariableScopeMap } from "@/features/variables";
import { classifyReference, markClasses, TEMPLATE_REFERENCE } from "../model/templateReferences";

export function templateMarks(variables: VariableScopeMap): Extension {
  const marks = new Map<string, Decoration>();
  const markFor = (classes: string) => {
    let mark = marks.get(classes);
    if (!mark) marks.set(classes, (mark = Decoration.mark({ class: classes })));
    return mark;
  };
  const decorator = new MatchDecorator({
    regexp: TEMPLATE_REFERENCE,
    decoration: (match, _view, pos) => markFor(markClasses(classifyReference(match[0], pos, variables))),
  });
  const plugin = ViewPlugin.fromClass(
    class {
      decorations: DecorationSet;
      constructor(view: EditorView) {
        this.decorations = decorator.createDeco(view);
      }
      update(update: ViewUpdate) {
        this.decorations = decorator.updateDeco(update, this.decorations);
      }
    },
    { decorations: (plugin) => plugin.decorations },
  );
  return Prec.highest(plugin);
}
