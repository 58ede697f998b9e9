#!/usr/bin/env bash
# Builds and runs the HTTP client benchmark (release build in build/bench-http) and prints the
# back end's figures beside its peers' from the same run: bare libcurl keeping one easy handle
# (in process, as the back end is), given the User-Agent header the back end must send (and,
# beside it, the same without that header), and one curl process that opens a new connection per
# request. Each side runs three times, alternating; the best
# time and processor time and the largest memory growth are kept. Not part of the tests.
#   bench/http/run.sh [requests]   (default 2000)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build/bench-http"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j2 http_bench >/dev/null
XDG_DATA_HOME=$(mktemp -d)
export XDG_DATA_HOME
trap 'rm -rf "$XDG_DATA_HOME"' EXIT

requests=${1:-2000}
field() { sed -n "s/.*$1=\(-\{0,1\}[0-9.]*\).*/\1/p"; }
least() { awk -v a="${1:-1e18}" -v b="$2" 'BEGIN { print (b < a ? b : a) }'; }
most() { awk -v a="${1:--1e18}" -v b="$2" 'BEGIN { print (b > a ? b : a) }'; }

declare -A best_ms best_cpu best_mb
for round in 1 2 3; do
  for work in many large; do
    for client in cli curl curl-without-agent backend bridge; do
      [[ $work == large && $client != curl && $client != backend ]] && continue
      line=$("$build/http_bench" "$work" "$client" "$requests")
      key="$work-$client"
      best_ms[$key]=$(least "${best_ms[$key]:-}" "$(field time_ms <<<"$line")")
      best_cpu[$key]=$(least "${best_cpu[$key]:-}" "$(field cpu_ms <<<"$line")")
      best_mb[$key]=$(most "${best_mb[$key]:-}" "$(field peak_mb <<<"$line")")
    done
  done
done

per() { awk -v t="$1" -v n="$requests" 'BEGIN { printf "%.3f", t / n }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "$requests sequential requests (processor time per request includes the in-process server):"
for client in cli curl curl-without-agent backend bridge; do
  printf "  %-18s %8s ms  %s ms CPU per request\n" "$client" "${best_ms[many-$client]}" \
    "$(per "${best_cpu[many-$client]}")"
done
echo "  time vs the curl process $(ratio "${best_ms[many-backend]}" "${best_ms[many-cli]}") (goal at most 1.50)"
echo "  in process, time vs bare libcurl sending the same User-Agent header" \
  "$(ratio "${best_ms[many-backend]}" "${best_ms[many-curl]}")× (goal at most 1.3×)"
echo "  (vs bare libcurl sending no User-Agent header" \
  "$(ratio "${best_ms[many-backend]}" "${best_ms[many-curl-without-agent]}")×)"
echo "one 100 MB response: libcurl ${best_ms[large-curl]} ms, ${best_mb[large-curl]} MB;" \
  "execute_http_request ${best_ms[large-backend]} ms, ${best_mb[large-backend]} MB"
echo "  in process, time vs bare libcurl $(ratio "${best_ms[large-backend]}" "${best_ms[large-curl]}")× (goal at most 1.3×)"
awk -v m="${best_mb[large-backend]}" \
  'BEGIN { printf "  peak memory / body size %.2f (goal below 2.00)\n", m / 100 }'
