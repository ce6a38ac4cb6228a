#!/usr/bin/env bash
# Times a CI run the way the README's CI section was measured: a fresh clone
# of this repository's committed HEAD, .ci/run on two cores, no compiler cache.
#   scripts/ci-timing.sh [CLONE_DIR] [CORES]   (defaults /tmp/ci-measure, 0,1)
# The whole log goes to CLONE_DIR.log; the phase times are printed at the end.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-/tmp/ci-measure}
cores=${2:-0,1}
rm -rf "$dir"
git clone -q "$repo" "$dir"
cd "$dir"
status=0
env -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_C_COMPILER_LAUNCHER CCACHE_DISABLE=1 CI=true \
  taskset -c "$cores" bash .ci/run < /dev/null > "$dir.log" 2>&1 || status=$?
sed -n '/== CI phase times/,$p' "$dir.log"
[ "$status" -eq 0 ] || { echo "CI run failed (status $status); see $dir.log"; tail -n 30 "$dir.log"; }
exit "$status"
