#!/usr/bin/env bash
# Cost of a clean back-end build: CPU and wall seconds of the release build and of the sanitizer
# build (configured as `make build` and `make build-asan` do), without ccache, and the ten files
# that took longest to compile. The interface must be built first (ui/dist) for a like-for-like
# figure; the build folders are wiped before each build, and each build's output is kept beside
# its folder (release.log, asan.log).
#
#   scripts/build-cost.sh [source folder] [scratch folder]
set -euo pipefail

source_dir=$(realpath "${1:-$(dirname "$0")/..}")
scratch_dir=${2:-$source_dir/build/cost}
jobs=${JOBS:-$(nproc)}
export CCACHE_DISABLE=1

# Prints "<wall s> <CPU s>" of one clean configure-and-build into the given folder.
measure() {
  local build_dir=$1
  shift
  rm -rf "$build_dir"
  local timing="$build_dir.time"
  /usr/bin/time -f '%e %U %S' -o "$timing" bash -c '
    cmake -S "$0" -B "$1" -G Ninja "${@:2}" >"$1.log" 2>&1 &&
    cmake --build "$1" -j "'"$jobs"'" >>"$1.log" 2>&1' "$source_dir" "$build_dir" "$@"
  awk '{ printf "%.0f %.0f\n", $1, $2 + $3 }' "$timing"
}

# The slowest steps of the last build, from Ninja's log (start and end in milliseconds).
slowest_files() {
  awk -F '\t' '!/^#/ { printf "%8.1f s  %s\n", ($2 - $1) / 1000, $4 }' "$1/.ninja_log" |
    sort -rn | head -10
}

mkdir -p "$scratch_dir"
read -r release_wall release_cpu < <(measure "$scratch_dir/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo)
read -r asan_wall asan_cpu < <(measure "$scratch_dir/asan" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-O0 -g1" -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DQUORVELIN_SANITIZE=ON \
  -DQUORVELIN_TESTS_ONLY=ON)

echo "Build cost of $source_dir on $jobs jobs, without ccache"
printf '  %-10s %8s %8s\n' build "CPU s" "wall s"
printf '  %-10s %8s %8s\n' release "$release_cpu" "$release_wall" sanitizer "$asan_cpu" "$asan_wall"
echo "Ten slowest steps, release:"
slowest_files "$scratch_dir/release"
echo "Ten slowest steps, sanitizer:"
slowest_files "$scratch_dir/asan"
