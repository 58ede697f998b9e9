#!/usr/bin/env bash
# Renders per second of a 2 KB mock response template (paths, an "each" over 50 items, helpers,
# fake data) by our renderer, beside the same template rendered by the npm handlebars package in
# Node, installed into a temporary folder. Each round runs the two back to back, each warmed up
# first, the one that goes first taking turns from round to round, so that load that rises or
# falls through a run weighs on both sides alike; the figure is the median of the rounds' own
# ratios, so that a round the machine's load slowed weighs on both sides of its ratio alike.
# Neither is pinned to a core: Node collects garbage and compiles on threads of its own, which
# one core would take from its renders.
#   bench/template/run.sh [seconds per measurement] [rounds]   (default 2 and 9)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-2}
rounds=${2:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "building the renderer benchmark..."
g++ -std=c++20 -O2 -DNDEBUG -I"$root/src" "$here/render_bench.cpp" "$root"/src/mock/template/*.cpp \
  "$root"/src/json/*.cpp "$root"/src/text/*.cpp "$root"/src/core/uuid.cpp \
  "$root"/src/platform/memory.cpp -o "$work/render_bench" \
  $(pkg-config --libs icu-uc) -lfmt

echo "installing handlebars into a temporary folder..."
(cd "$work" && npm init -y >/dev/null && npm install --no-audit --no-fund --silent handlebars >/dev/null)

# The request: 50 items with ids, names, prices, tags and an active flag.
node -e '
const items = [];
for (let i = 0; i < 50; i++)
  items.push({id: `p-${1000 + i}`, name: `Product ${i}`, price: 10 + i * 1.25,
              tag: i % 3 ? "HOME" : "Garden", active: i % 2 === 0});
console.log(JSON.stringify({request: {
  method: "GET", path: "/api/products", route: "/products", url: "/api/products?page=2",
  params: {}, query: {page: "2"}, headers: {"x-client": "web-app", accept: "application/json"},
  cookies: {}, body: {items}, rawBody: ""}}));
' >"$work/context.json"

ours=() hb_compiled=() hb_parsed=() ratios=() parsed_ratios=()
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
divide() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
measure_ours() {
  read -r rate our_bytes < <("$work/render_bench" "$here/response.tmpl" "$work/context.json" \
    "$seconds")
}
# Handlebars' compiled-once renders, the ratio's other side, run next to ours either way.
measure_handlebars() {
  read -r compiled parsed hb_bytes < <(node "$here/handlebars_bench.js" "$work" \
    "$here/response.hbs" "$work/context.json" "$seconds" "$1")
}
for ((round = 1; round <= rounds; round++)); do
  if ((round % 2)); then
    measure_ours
    measure_handlebars compiled-first
  else
    measure_handlebars compiled-last
    measure_ours
  fi
  ours+=("$rate")
  hb_compiled+=("$compiled")
  hb_parsed+=("$parsed")
  ratios+=("$(divide "$rate" "$compiled")")
  parsed_ratios+=("$(divide "$rate" "$parsed")")
  echo "round $round: ours $rate, handlebars compiled once $compiled, compiled every render" \
    "$parsed; ratio ${ratios[-1]}x"
done

echo "template: $(wc -c <"$here/response.tmpl") bytes; output: ours $our_bytes bytes, handlebars $hb_bytes bytes"
echo "ours:                              $(median "${ours[@]}") renders/s median (compiled once, kept by its text)"
echo "handlebars, compiled once:         $(median "${hb_compiled[@]}") renders/s median"
echo "handlebars, compiled every render: $(median "${hb_parsed[@]}") renders/s median"
echo "ratio against compiled-once handlebars: $(median "${ratios[@]}")x, median of the rounds' ratios (goal: at least 5x)"
echo "ratio against compile-every-time handlebars: $(median "${parsed_ratios[@]}")x"
