#!/usr/bin/env bash
# Builds and runs the CRUD benchmark (release build in build/bench-crud): list, filter, sort, page
# and create times, the store's memory as a multiple of its JSON, 1 against 32 writers, memory
# across reseeds, each beside its goal. Not part of the tests.
#   bench/crud/run.sh [items] [rounds]   (default 100000 items, 50 rounds)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build/bench-crud"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" crud_bench >/dev/null
XDG_DATA_HOME=$(mktemp -d)
export XDG_DATA_HOME
trap 'rm -rf "$XDG_DATA_HOME"' EXIT
"$build/crud_bench" "${1:-100000}" "${2:-50}"
