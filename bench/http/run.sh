#!/usr/bin/env bash
# Builds and runs the HTTP client benchmark (release build in build/bench-http) and prints the
# ratios against bare libcurl. Each side runs three times, alternating; the best time and the
# largest memory growth are kept. Not part of the tests.
#   bench/http/run.sh [requests]   (default 2000)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build/bench-http"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j3 http_bench >/dev/null
XDG_DATA_HOME=$(mktemp -d)
export XDG_DATA_HOME
trap 'rm -rf "$XDG_DATA_HOME"' EXIT

requests=${1:-2000}
field() { sed -n "s/.*$1=\(-\{0,1\}[0-9.]*\).*/\1/p"; }

# best <work> <client>: "time_ms peak_mb" over three runs
declare -A best_ms best_mb
for round in 1 2 3; do
  for work in many large; do
    for client in curl backend bridge; do
      [[ $work == large && $client == bridge ]] && continue
      line=$("$build/http_bench" "$work" "$client" "$requests")
      ms=$(field time_ms <<<"$line"); mb=$(field peak_mb <<<"$line")
      key="$work-$client"
      best_ms[$key]=$(awk -v a="${best_ms[$key]:-1e18}" -v b="$ms" 'BEGIN { print (b < a ? b : a) }')
      best_mb[$key]=$(awk -v a="${best_mb[$key]:--1e18}" -v b="$mb" 'BEGIN { print (b > a ? b : a) }')
    done
  done
done

echo "$requests requests: libcurl ${best_ms[many-curl]} ms; execute_http_request ${best_ms[many-backend]} ms" \
  "(the command bridge alone: ${best_ms[many-bridge]} ms)"
awk -v a="${best_ms[many-backend]}" -v b="${best_ms[many-curl]}" \
  'BEGIN { printf "  time ratio %.2f (goal at most 1.30)\n", a / b }'
echo "one 100 MB response: libcurl ${best_ms[large-curl]} ms, ${best_mb[large-curl]} MB;" \
  "execute_http_request ${best_ms[large-backend]} ms, ${best_mb[large-backend]} MB"
awk -v a="${best_ms[large-backend]}" -v b="${best_ms[large-curl]}" -v m="${best_mb[large-backend]}" \
  'BEGIN { printf "  time ratio %.2f (goal at most 1.30)\n  peak memory / body size %.2f (goal below 2.00)\n", a / b, m / 100 }'
