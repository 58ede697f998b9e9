#!/usr/bin/env bash
# Throughput and added latency of the intercepting proxy beside direct requests and mitmproxy,
# all in one run (release build in build/bench-proxy). Not part of the tests.
#   bench/proxy/run.sh [--seconds N] [--clients N]   (default 3 s per figure, 8 clients)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build/bench-proxy"

# mitmproxy, the peer, from Debian's archive when it is missing.
if ! command -v mitmdump >/dev/null; then
  echo "installing mitmproxy from Debian's archive..."
  install() {
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y \
      --no-install-recommends mitmproxy >/dev/null
  }
  install || { apt-get -o DPkg::Lock::Timeout=600 update >/dev/null && install; }
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j3 proxy_bench >/dev/null

work=$(mktemp -d)
mitm_pid=""
cleanup() {
  [ -n "$mitm_pid" ] && kill "$mitm_pid" 2>/dev/null && wait "$mitm_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mitm_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
# mitmproxy verifies upstream certificates against the bench's upstream authority, which the
# bench writes before it starts measuring; ssl_insecure keeps the comparison about the proxying.
mitmdump --listen-host 127.0.0.1 --listen-port "$mitm_port" --set confdir="$work/mitm" \
  --set ssl_insecure=true -q &
mitm_pid=$!
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$mitm_port") 2>/dev/null && break
  sleep 0.2
done

"$build/proxy_bench" --mitm "$mitm_port" --mitm-pid "$mitm_pid" --mitm-ca "$work/mitm/mitmproxy-ca-cert.pem" "$@"
