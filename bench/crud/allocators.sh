#!/usr/bin/env bash
# Compares allocator set-ups on the mock server's rate (wrk), the proxy's rates and the CRUD
# store's memory over reseeds, every candidate once per round, interleaved, so that the load of
# a shared machine falls on all of them alike; prints each round and the medians. The candidates
# are one release build (build/bench-crud) run under another allocator: glibc as it comes, glibc
# with its arenas bounded (the tunable that mallopt(M_ARENA_MAX) at start-up sets), and jemalloc
# and mimalloc loaded ahead of the C library. Not part of the tests.
#   bench/crud/allocators.sh [rounds] [seconds] [crud-rounds]
# (defaults: 3 rounds, 5 s per wrk figure, the proxy's figures 2 s each; the CRUD memory, which
# the load hardly moves but whose reseeds take long, in the first round only)
# BEFORE=DIR also runs glibc as it comes on the three programs in DIR (built from an earlier
# commit), to set a change of the code beside the allocator choice.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build/bench-crud"
rounds=${1:-3}
seconds=${2:-5}
crud_rounds=${3:-1}
proxy_seconds=$(awk -v s="$seconds" 'BEGIN { print (s >= 5 ? s / 2.5 : 1) }')
libs=/usr/lib/x86_64-linux-gnu

missing=()
command -v wrk >/dev/null || missing+=(wrk)
[[ -e $libs/libjemalloc.so.2 ]] || missing+=(libjemalloc2)
[[ -e $libs/libmimalloc.so.2 ]] || missing+=(libmimalloc2.0)
((${#missing[@]} == 0)) || DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
  install -y --no-install-recommends "${missing[@]}" >/dev/null

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j3 crud_bench mock_bench_server proxy_bench >/dev/null

# name|programs|environment (space-separated)
candidates=(
  "glibc|$build|"
  "glibc, 1 arena|$build|GLIBC_TUNABLES=glibc.malloc.arena_max=1"
  "glibc, 2 arenas|$build|GLIBC_TUNABLES=glibc.malloc.arena_max=2"
  "glibc, 4 arenas|$build|GLIBC_TUNABLES=glibc.malloc.arena_max=4"
  "jemalloc|$build|LD_PRELOAD=$libs/libjemalloc.so.2"
  "jemalloc, purging thread|$build|LD_PRELOAD=$libs/libjemalloc.so.2 MALLOC_CONF=background_thread:true,dirty_decay_ms:1000"
  "mimalloc|$build|LD_PRELOAD=$libs/libmimalloc.so.2"
)
if [[ -n ${BEFORE:-} ]]; then
  candidates=("glibc, before|$BEFORE|" "${candidates[@]}")
fi

tmp=$(mktemp -d)
server=""
cleanup() {
  [[ -n $server ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
export XDG_DATA_HOME="$tmp/data"
python3 -c 'import json; print(json.dumps({"id": 1, "note": "x" * 1000}), end="")' >"$tmp/static.json"
results="$tmp/results.tsv"
: >"$results"

wrk_rate() {
  wrk -t1 -c8 -d1s "$1" >/dev/null  # warm-up
  wrk -t4 -c64 -d"${seconds}s" "$1" | awk '/^Requests\/sec:/{print $2}'
}

# measure ROUND NAME PROGRAMS ENVIRONMENT: one line of figures in the results.
measure() {
  local round=$1 name=$2 programs=$3 environment static templated proxy crud=""
  read -ra environment <<<"$4"
  env "${environment[@]}" "$programs/mock_bench_server" "$tmp/static.json" >"$tmp/mock.out" \
    2>/dev/null &
  server=$!
  for _ in $(seq 600); do grep -q '^port ' "$tmp/mock.out" 2>/dev/null && break; sleep 0.1; done
  local base="http://127.0.0.1:$(awk '/^port /{print $2}' "$tmp/mock.out")"
  static=$(wrk_rate "$base/static")
  templated=$(wrk_rate "$base/templated/42?page=3")
  kill "$server"
  wait "$server" || true
  server=""

  env "${environment[@]}" "$programs/proxy_bench" --seconds "$proxy_seconds" >"$tmp/proxy.out"
  proxy=$(awk '/through the proxy .*req\/s/{printf "%s\t", $4} /held by the 3 sessions/{print $6}' \
    "$tmp/proxy.out")

  if ((round <= crud_rounds)); then
    env "${environment[@]}" "$programs/crud_bench" 100000 20 >"$tmp/crud.out"
    crud=$(sed -n 's/^resident memory (MB): at start \([0-9]*\), first seed \([0-9]*\); after reseeds:.* \([0-9]*\); after stop \([0-9]*\)$/\2\t\3\t\4/p' \
      "$tmp/crud.out")
  fi
  printf '%s\t%s\t%s\t%s\t%s\n' "$name" "$static" "$templated" "$proxy" "$crud" | tee -a "$results"
}

echo "$rounds rounds; load at the start: $(uptime)"
echo "candidate, mock static req/s, mock templated req/s, proxy plain / HTTPS kept / HTTPS new req/s, held per body, CRUD RSS first seed / after 10 reseeds / after stop MB"
for round in $(seq "$rounds"); do
  echo "round $round: $(uptime | sed 's/.*load/load/')"
  for candidate in "${candidates[@]}"; do
    IFS='|' read -r name programs environment <<<"$candidate"
    measure "$round" "$name" "$programs" "$environment"
  done
done
echo "load at the end: $(uptime | sed 's/.*load/load/')"

python3 - "$results" <<'EOF'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    fields = line.rstrip("\n").split("\t")
    values = [float(f) if f else None for f in fields[1:]]
    rows.setdefault(fields[0], []).append(values + [None] * (9 - len(values)))
print("\nmedians over the rounds")
print("%-24s %9s %9s %9s %9s %9s %6s %7s %7s %7s" % (
    "candidate", "static", "templated", "px plain", "px tls", "px new", "held", "seed MB",
    "10th MB", "stop MB"))
for name, runs in rows.items():
    median = [statistics.median([v for v in column if v is not None] or [float("nan")])
              for column in zip(*runs)]
    print("%-24s %9.0f %9.0f %9.0f %9.0f %9.0f %6.2f %7.0f %7.0f %7.0f" % (name, *median))
EOF
