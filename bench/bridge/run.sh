#!/usr/bin/env bash
# Runs the bridge benchmark against the release build's program (built first when missing): a
# bare call and a command that does no work beside a loopback WebSocket round trip, 2,000
# execute_http_request calls beside bare libcurl (one handle reused and sending the User-Agent
# header every user request carries, and the HTTP benchmark's
# fresh handle per request, against a server that answers as that benchmark's does), answers of
# 1, 10 and 100 MB through the browser carrier's socket beside a bare
# loopback WebSocket carrying the same bytes, the back end's peak memory against the largest
# answer, a WebSocket flood reaching a page beside a bare client of the same server, and how long
# an answer waits behind a flood. Not part of the tests.
#   bench/bridge/run.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build/bench-bridge"
program="$root/build/release/src/quorvelin"

# The program measured is the one these sources build, never a stale one left in the folder.
make -C "$root" build >/dev/null
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j3 bridge_bench >/dev/null
"$build/bridge_bench" "$program" calls
"$build/bridge_bench" "$program" answers
"$build/bridge_bench" "$program" flood
