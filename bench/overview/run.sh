#!/bin/bash
# The overview benchmark on a Release build of its own (build-release), on a virtual display.
#   bench/overview/run.sh [--businesses N] [--kept M] [--skip-refresh]
# Targets: whole refresh at most 1.1 x its floor, first row within 1.5 s, no gap of the windows'
# event loop over 50 ms, none refused for the rate, first paint from the kept file within 150 ms.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build="$here/build-release"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_overview
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    exec xvfb-run -a -s "-screen 0 1366x768x24" "$build/bench/overview/bench_overview" "$@"
fi
exec "$build/bench/overview/bench_overview" "$@"
