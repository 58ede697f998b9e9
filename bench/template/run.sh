#!/usr/bin/env bash
# Renders per second of a 2 KB mock response template (paths, an "each" over 50 items, helpers,
# fake data) by our renderer, beside the same template rendered by the npm handlebars package in
# Node, installed into a temporary folder. Single thread each.
#   bench/template/run.sh [seconds per measurement]   (default 2; five rounds, medians count)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-2}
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

# Rounds alternate between the two so that a busy machine weighs on both alike; the median of
# five rounds of each counts, so that one quiet or one busy round does not set the figure.
ours=() hb_compiled=() hb_parsed=()
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for round in 1 2 3 4 5; do
  read -r rate our_bytes < <("$work/render_bench" "$here/response.tmpl" "$work/context.json" "$seconds")
  ours+=("$rate")
  read -r compiled parsed hb_bytes < <(node "$here/handlebars_bench.js" "$work" \
    "$here/response.hbs" "$work/context.json" "$seconds")
  hb_compiled+=("$compiled")
  hb_parsed+=("$parsed")
  echo "round $round: ours $rate, handlebars compiled once $compiled, compiled every render $parsed"
done
ours=$(median "${ours[@]}")
hb_compiled=$(median "${hb_compiled[@]}")
hb_parsed=$(median "${hb_parsed[@]}")

echo "template: $(wc -c <"$here/response.tmpl") bytes; output: ours $our_bytes bytes, handlebars $hb_bytes bytes"
echo "ours:                              $ours renders/s (compiled once, kept by its text)"
echo "handlebars, compiled once:         $hb_compiled renders/s"
echo "handlebars, compiled every render: $hb_parsed renders/s"
awk -v a="$ours" -v b="$hb_compiled" -v c="$hb_parsed" 'BEGIN {
  printf "ratio against compiled-once handlebars: %.2fx (goal: at least 5x)\n", a / b
  printf "ratio against compile-every-time handlebars: %.2fx\n", a / c }'
