#!/usr/bin/env bash
# Mock server throughput and latency, all on 127.0.0.1 in one run: a static 1 KB JSON route and a
# templated route of the back end's mock server, beside nginx serving the same file (the
# near-limit baseline) and json-server serving an equivalent route. wrk drives HTTP/1.1 and
# h2load HTTP/2 (cleartext, prior knowledge), 64 connections for 10 s each. The static route runs
# once more with a page on the browser carrier's socket that listens to "mock://log" and reads
# every frame, beside the same page listening to nothing, each in a fresh server whose peak
# memory is read after the load. The first server builds every log entry for an in-process sink
# that only counts it, so its static case beside "no listener" is what the entries alone cost.
# Not part of the tests.
#   bench/mock/run.sh [seconds]   (default 10)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build/bench-mock"
duration=${1:-10}
connections=64
threads=4

missing=()
command -v wrk >/dev/null || missing+=(wrk)
command -v h2load >/dev/null || missing+=(nghttp2-client)
command -v nginx >/dev/null || missing+=(nginx)
if ((${#missing[@]})); then
  install() {
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y \
      --no-install-recommends "${missing[@]}" >/dev/null
  }
  install || { apt-get -o DPkg::Lock::Timeout=600 update >/dev/null && install; }
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j2 mock_bench_server page_reader >/dev/null

tmp=$(mktemp -d)
chmod 755 "$tmp"  # nginx's workers run as an unprivileged user
started=()
cleanup() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Waits (at most 60 s) until `url` answers 200.
wait_for() {
  for _ in $(seq 600); do
    if [[ $(curl -s -o /dev/null -w '%{http_code}' --noproxy '*' "$1") == 200 ]]; then return; fi
    sleep 0.1
  done
  echo "no answer from $1" >&2
  exit 1
}

# The 1 KB JSON document every server answers with.
python3 - "$tmp/static.json" "$tmp/db.json" <<'EOF'
import json, sys
doc = {"id": 1, "name": "Quarterly report", "owner": {"name": "Ana Souza", "email": "ana@example.com"},
       "tags": ["finance", "internal", "q3"], "items": [], "note": ""}
for i in range(8):
    doc["items"].append({"position": i, "sku": "SKU-%04d" % i, "price": 10.5 + i, "active": i % 2 == 0})
text = json.dumps(doc, separators=(",", ":"))
doc["note"] = "x" * (1024 - len(text))
text = json.dumps(doc, separators=(",", ":"))
assert len(text) == 1024, len(text)
open(sys.argv[1], "w").write(text)
json.dump({"static": doc}, open(sys.argv[2], "w"))
EOF

# The mock server, started through the command by the bench program.
XDG_DATA_HOME="$tmp/data" "$build/mock_bench_server" "$tmp/static.json" >"$tmp/mock.out" \
  2>"$tmp/mock.err" &
started+=($!)
for _ in $(seq 600); do grep -q '^port ' "$tmp/mock.out" 2>/dev/null && break; sleep 0.1; done
mock_port=$(awk '/^port /{print $2}' "$tmp/mock.out")
[[ -n $mock_port ]] || { echo "the mock server did not start" >&2; cat "$tmp/mock.err" >&2; exit 1; }
mock="http://127.0.0.1:$mock_port"
wait_for "$mock/static"

# nginx: one port for HTTP/1.1, one for HTTP/2 with prior knowledge.
nginx_h1=$(free_port)
nginx_h2=$(free_port)
mkdir -p "$tmp/nginx"
cat >"$tmp/nginx/nginx.conf" <<EOF
daemon off;
worker_processes auto;
pid $tmp/nginx/nginx.pid;
error_log $tmp/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  keepalive_requests 100000000;
  client_body_temp_path $tmp/nginx/body;
  proxy_temp_path $tmp/nginx/proxy;
  fastcgi_temp_path $tmp/nginx/fastcgi;
  uwsgi_temp_path $tmp/nginx/uwsgi;
  scgi_temp_path $tmp/nginx/scgi;
  default_type application/json;
  server { listen 127.0.0.1:$nginx_h1; location = /static { alias $tmp/static.json; } }
  server { listen 127.0.0.1:$nginx_h2 http2; location = /static { alias $tmp/static.json; } }
}
EOF
nginx -p "$tmp/nginx" -c "$tmp/nginx/nginx.conf" &
started+=($!)
wait_for "http://127.0.0.1:$nginx_h1/static"

# json-server, installed into the temporary folder only.
npm install --prefix "$tmp/npm" --no-audit --no-fund --loglevel=error json-server@0.17.4 >/dev/null
json_port=$(free_port)
"$tmp/npm/node_modules/.bin/json-server" --quiet --host 127.0.0.1 --port "$json_port" \
  "$tmp/db.json" >"$tmp/json-server.log" 2>&1 &
started+=($!)
wait_for "http://127.0.0.1:$json_port/static"

results="$tmp/results.tsv"
: >"$results"

# run_wrk NAME URL: one line "NAME<TAB>h1<TAB>rate<TAB>p99 ms<TAB>failed" in the results.
run_wrk() {
  wrk -t1 -c8 -d1s "$2" >"$tmp/warm-up.out"
  wrk -t"$threads" -c"$connections" -d"${duration}s" --latency "$2" >"$tmp/wrk.out"
  python3 - "$1" "$tmp/wrk.out" >>"$results" <<'EOF'
import re, sys
text = open(sys.argv[2]).read()
rate = float(re.search(r"Requests/sec:\s+([\d.]+)", text).group(1))
value, unit = re.search(r"^\s+99%\s+([\d.]+)(us|ms|s)\b", text, re.M).groups()
p99 = float(value) * {"us": 0.001, "ms": 1.0, "s": 1000.0}[unit]
bad = re.search(r"Non-2xx or 3xx responses:\s+(\d+)", text)
errors = re.search(r"Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)", text)
failed = (int(bad.group(1)) if bad else 0) + (sum(map(int, errors.groups())) if errors else 0)
print("%s\th1\t%.0f\t%.3f\t%d" % (sys.argv[1], rate, p99, failed))
EOF
}

# run_h2load NAME URL: the same line for HTTP/2; p99 from the per-request log.
run_h2load() {
  h2load -c8 -t1 -D 1 "$2" >/dev/null  # warm-up
  h2load -c"$connections" -t"$threads" -D "$duration" --log-file="$tmp/h2.log" "$2" >"$tmp/h2.out"
  python3 - "$1" "$tmp/h2.out" "$tmp/h2.log" >>"$results" <<'EOF'
import re, sys
text = open(sys.argv[2]).read()
rate = float(re.search(r"finished in [\d.]+\w*, ([\d.]+) req/s", text).group(1))
failed = int(re.search(r"requests: .*? (\d+) failed", text).group(1))
times = []
for line in open(sys.argv[3]):
    fields = line.split("\t")
    if len(fields) >= 3:
        times.append(int(fields[2]))
        if fields[1] != "200":
            failed += 1
times.sort()
p99 = times[min(len(times) - 1, int(len(times) * 0.99))] / 1000.0 if times else float("nan")
print("%s\th2\t%.0f\t%.3f\t%d" % (sys.argv[1], rate, p99, failed))
EOF
}

# run_page_case NAME EVENT: run_wrk on the static route of a fresh server whose events go to a
# page that listens to EVENT ("-": to nothing) and reads every frame; adds "NAME, peak RSS in
# KiB, requests, the reader's line" to pages.tsv.
run_page_case() {
  XDG_DATA_HOME="$tmp/data-page" "$build/mock_bench_server" "$tmp/static.json" \
    --page >"$tmp/page.out" 2>"$tmp/page.err" &
  local server=$!
  started+=($server)
  local serving=""
  for _ in $(seq 600); do
    serving=$(grep -o 'http://127.0.0.1:[0-9]*/#token=[0-9a-f]*' "$tmp/page.out" || true)
    [[ -n $serving ]] && break
    sleep 0.1
  done
  [[ -n $serving ]] || { echo "no page socket" >&2; cat "$tmp/page.err" >&2; exit 1; }
  local port page_port token
  port=$(awk '/^port /{print $2}' "$tmp/page.out")
  page_port=${serving#http://127.0.0.1:}
  page_port=${page_port%%/*}
  token=${serving##*token=}
  "$build/page_reader" "$page_port" "$token" "$2" $((duration + 4)) >"$tmp/reader.out" &
  local reader=$!
  sleep 0.5
  run_wrk "$1" "http://127.0.0.1:$port/static"
  local rss requests
  rss=$(awk '/^VmHWM/{print $2}' "/proc/$server/status")
  requests=$(cat "$tmp/warm-up.out" "$tmp/wrk.out" | awk '/requests in/{n += $1} END {print n}')
  wait "$reader"
  kill "$server"
  wait "$server" 2>/dev/null || true
  printf '%s\t%s\t%s\t%s\n' "$1" "$rss" "$requests" "$(cat "$tmp/reader.out")" >>"$tmp/pages.tsv"
}

echo "Measuring: $connections connections, ${duration} s per case, on $(nproc) cores" >&2
run_wrk "nginx static" "http://127.0.0.1:$nginx_h1/static"
run_wrk "mock static" "$mock/static"
run_wrk "mock templated" "$mock/templated/42?page=3"
: >"$tmp/pages.tsv"
run_page_case "mock static, no listener" -
run_page_case "mock static, page listening" mock://log
run_wrk "json-server" "http://127.0.0.1:$json_port/static"
run_h2load "nginx static" "http://127.0.0.1:$nginx_h2/static"
run_h2load "mock static" "$mock/static"
run_h2load "mock templated" "$mock/templated/42?page=3"

python3 - "$results" "$tmp/pages.tsv" <<'EOF'
import sys
rows = {}
for line in open(sys.argv[1]):
    name, protocol, rate, p99, failed = line.rstrip("\n").split("\t")
    rows[(name, protocol)] = (float(rate), float(p99), int(failed))

print("%-16s %-8s %12s %10s %8s" % ("server", "protocol", "requests/s", "p99 ms", "failed"))
for (name, protocol), (rate, p99, failed) in rows.items():
    print("%-16s %-8s %12.0f %10.3f %8d" % (name, protocol, rate, p99, failed))

print()
met = True
def goal(text, value, target, at_least=True):
    global met
    ok = value >= target if at_least else value < target
    met &= ok
    print("%-46s %8.2f  (goal %s %g) %s" % (text, value, ">=" if at_least else "<", target,
                                            "ok" if ok else "MISSED"))

json_rate = rows[("json-server", "h1")][0]
for protocol, label in (("h1", "HTTP/1.1"), ("h2", "HTTP/2")):
    nginx_rate = rows[("nginx static", protocol)][0]
    goal("static / nginx, " + label, rows[("mock static", protocol)][0] / nginx_rate, 0.5)
    goal("templated / nginx, " + label, rows[("mock templated", protocol)][0] / nginx_rate, 0.25)
for case in ("mock static", "mock templated"):
    goal(case + " / json-server, HTTP/1.1", rows[(case, "h1")][0] / json_rate, 10)
for (name, protocol), (rate, p99, failed) in rows.items():
    if name.startswith("mock") and "," not in name:
        goal("p99 ms, %s, %s" % (name, protocol), p99, 5, at_least=False)

# The page cases: the reader kept up when it read an event for every request and was not busy
# all the time; what it did not read, the drop notices counted.
print()
pages = {}
for line in open(sys.argv[2]):
    name, rss, requests, reader = line.rstrip("\n").split("\t")
    fields = reader.split()
    pages[name] = (int(rss), int(requests), dict(zip(fields[0::2], fields[1::2])))
print("%-28s %12s %14s %16s %16s %12s" % ("page case", "requests/s", "peak RSS MiB",
                                          "events/requests", "dropped/requests", "reader busy"))
for name, (rss, requests, reader) in pages.items():
    print("%-28s %12.0f %14.1f %16.3f %16.3f %12s" % (name, rows[(name, "h1")][0], rss / 1024,
                                                      int(reader["events"]) / max(requests, 1),
                                                      int(reader["dropped"]) / max(requests, 1),
                                                      reader["busy"]))
quiet, listening = pages["mock static, no listener"], pages["mock static, page listening"]
# The entries alone, built and counted by the in-process sink of the first server, without a page.
goal("entries built, no page / no listener, HTTP/1.1",
     rows[("mock static", "h1")][0] / rows[("mock static, no listener", "h1")][0], 0.95)
goal("page listening / no listener, HTTP/1.1",
     rows[("mock static, page listening", "h1")][0] / rows[("mock static, no listener", "h1")][0],
     0.9)
goal("log events read / requests, page listening", int(listening[2]["events"]) / max(listening[1], 1),
     0.9)
# An entry the page could not keep up with is dropped with its notice, never lost unsaid.
goal("log events read or noticed dropped / requests",
     (int(listening[2]["events"]) + int(listening[2]["dropped"])) / max(listening[1], 1), 0.999)
goal("peak RSS MiB, page listening - no listener", (listening[0] - quiet[0]) / 1024, 32,
     at_least=False)
print("all goals met" if met else "some goals missed")
EOF
