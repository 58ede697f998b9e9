#!/usr/bin/env bash
# Route choice per second with one route and with 2,000 (the index beside a scan of every route,
# the baseline, in the same run). Not part of the tests.
#   bench/mock/routes.sh [seconds per measurement]   (default 2; three rounds, the best counts)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build/bench-mock"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j3 route_bench >/dev/null
"$build/route_bench" "${1:-2}"
