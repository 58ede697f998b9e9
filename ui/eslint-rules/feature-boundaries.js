// A feature is reached from outside only through its index.ts (and, from tests, its testing.ts);
// lib/ and ui/ sit below every feature and never import one. The workbench is the screen that
// puts the features together: no feature imports it, so what several of them share lives in ui/.
import path from "node:path";

const SRC = path.resolve(import.meta.dirname, "../src");
const TOP_SCREEN = "workbench";

function targetOf(importer, spec) {
  if (spec.startsWith("@/")) return path.join(SRC, spec.slice(2));
  if (spec.startsWith(".")) return path.resolve(path.dirname(importer), spec);
  return null;
}

function layerOf(file) {
  const rel = path.relative(SRC, file);
  if (rel.startsWith("..")) return null;
  const [top, name, ...rest] = rel.split(path.sep);
  return { top, feature: top === "features" ? name : null, inner: rest.join("/").replace(/\.(tsx?|js)$/, "") };
}

export default {
  meta: { type: "problem", schema: [], messages: {
    deep: "Import '{{spec}}' through the feature's index: '@/features/{{feature}}'.",
    testing: "Only tests may import a feature's testing module.",
    upward: "'{{top}}/' sits below the features and may not import '{{spec}}'.",
    top: "The workbench imports the features, so a feature may not import it ('{{spec}}'); move what features share into ui/.",
  } },
  create(context) {
    const importer = context.filename;
    const from = layerOf(importer);
    if (!from) return {};
    const isTest = /\.test\.tsx?$/.test(importer) || importer.endsWith("testing.ts");
    function check(node) {
      const spec = node.source?.value;
      if (typeof spec !== "string") return;
      const target = targetOf(importer, spec);
      const to = target && layerOf(target);
      if (!to || !to.feature) return;
      if (from.top === "lib" || from.top === "ui") {
        context.report({ node: node.source, messageId: "upward", data: { top: from.top, spec } });
        return;
      }
      if (from.feature === to.feature) return;
      if (to.feature === TOP_SCREEN && from.feature !== null) {
        context.report({ node: node.source, messageId: "top", data: { spec } });
        return;
      }
      if (to.inner === "" || to.inner === "index") return;
      if (to.inner === "testing") {
        if (!isTest) context.report({ node: node.source, messageId: "testing" });
        return;
      }
      context.report({ node: node.source, messageId: "deep", data: { spec, feature: to.feature } });
    }
    return { ImportDeclaration: check, ExportNamedDeclaration: check, ExportAllDeclaration: check, ImportExpression: check };
  },
};
