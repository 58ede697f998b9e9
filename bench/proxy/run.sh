#!/usr/bin/env bash
# Throughput and added latency of the intercepting proxy beside direct requests and mitmproxy,
# all in one run. Not part of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v mitmdump >/dev/null; then
  sudo_cmd=""; [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get install -y --no-install-recommends mitmproxy
fi

build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVELIN_TESTS_ONLY=ON >/dev/null
ninja -C "$build" q_proxy q_records q_json q_text q_core >/dev/null
libs="$build/src"
g++ -std=c++20 -O2 -Isrc bench/proxy_bench.cpp -o "$build/proxy_bench" \
  "$libs/libq_proxy.a" "$libs/libq_records.a" "$libs/libq_json.a" "$libs/libq_text.a" \
  "$libs/libq_core.a" -lssl -lcrypto -licuuc -lpthread

mitm_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
confdir=$(mktemp -d)
mitmdump --listen-host 127.0.0.1 --listen-port "$mitm_port" --set confdir="$confdir" \
  --set ssl_insecure=true -q &
mitm_pid=$!
trap 'kill "$mitm_pid" 2>/dev/null; rm -rf "$confdir"' EXIT
for _ in $(seq 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$mitm_port") 2>/dev/null && break
  sleep 0.2
done

"$build/proxy_bench" --mitm "$mitm_port" "$@"
