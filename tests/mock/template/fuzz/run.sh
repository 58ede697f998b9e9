#!/usr/bin/env bash
# Builds the template renderer's fuzz target with clang (libFuzzer, ASan, UBSan) and runs it.
#   tests/mock/template/fuzz/run.sh [seconds]   (default 60)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
out=${FUZZ_BUILD_DIR:-$root/build/template-fuzz}
seconds=${1:-60}
mkdir -p "$out/corpus"

sources=("$here/render_fuzz.cpp" "$root"/src/mock/template/*.cpp "$root"/src/json/*.cpp
         "$root"/src/text/*.cpp "$root"/src/core/uuid.cpp)
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" "${sources[@]}" -o "$out/render_fuzz" $(pkg-config --libs icu-uc) -lfmt

# Seeds: the tag forms of the language.
seeds=(
  "{{request.method}}" "{{#each request.body.items sep=','}}{{n}}{{@index}}{{/each}}"
  "{{#if (eq request.method 'POST')}}A{{else}}B{{/if}}" "{{#repeat 2 3}}{{this}}{{/repeat}}"
  "{{upper 'straße'}} {{substr 'ação' 1 2}} {{split 'a,b' ','}} {{json request.body true}}"
  "{{randomFloat 1 2 3}} {{randomInt}} {{now '%Y-%m-%d'}} {{base64Decode 'aGk='}}"
  "{{faker.cpf}} {{faker 'email'}} {{default request.query.Q 1}} {{body 'o.k.1.1.0'}}"
  "{{'a\\'b' x=(concat \"q\" 1e400)}} {{! c }} {{/x}} {{toInt '1e30'}} {{mod -7 3}}"
)
i=0
for seed in "${seeds[@]}"; do printf '%s' "$seed" >"$out/corpus/seed$i"; i=$((i + 1)); done

cd "$out"
ASAN_OPTIONS=detect_leaks=1 ./render_fuzz -max_total_time="$seconds" -max_len=512 -timeout=5 \
  -rss_limit_mb=2048 corpus
