#!/usr/bin/env bash
# Every benchmark of the back end in one run, each beside the baseline it measures in the same
# run, then every goal line together. Each benchmark's whole output is kept in the report folder.
# Not part of the tests; takes about 15 minutes.
#   bench/run.sh [report folder]   (default build/bench-report)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
report=${1:-$here/../build/bench-report}
mkdir -p "$report"

benchmarks=(
  "mock servers (nginx, json-server; a page listening to the log):mock/run.sh"
  "route choice (one route):mock/routes.sh"
  "mock bounds (memory and descriptors under large and looping traffic):mock/bounds.sh"
  "proxy (direct, mitmproxy):proxy/run.sh"
  "HTTP client (curl process, bare libcurl):http/run.sh"
  "CRUD store (memory per JSON byte, list and create times, 1 against 32 writers, memory across reseeds):crud/run.sh"
  "templates (Handlebars):template/run.sh"
  "bridge (bare loopback WebSocket):bridge/run.sh"
)

failed=0
for entry in "${benchmarks[@]}"; do
  title=${entry%%:*}
  script=${entry#*:}
  log="$report/${script//\//-}.log"
  echo "== $title: bench/$script" >&2
  if ! "$here/$script" >"$log" 2>&1; then
    echo "   failed, see $log" >&2
    failed=1
  fi
done

echo
echo "Goals (uptime: $(uptime | sed 's/.*load/load/'))"
for entry in "${benchmarks[@]}"; do
  script=${entry#*:}
  log="$report/${script//\//-}.log"
  echo "${entry%%:*}:"
  # Goal lines name their goal, or end in their verdict (the proxy's, under its "goals" heading).
  grep -iE 'goal|, (met|MISSED)$' "$log" | grep -iv '^goals\? *$' | sed 's/^ */  /'
done
exit "$failed"
