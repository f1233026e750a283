#!/usr/bin/env bash
# Times the program's start-up, from process start to the main window shown and the deferred
# start-up finished, against the offline sandbox with 10,000 businesses in a warm data folder, and
# a minimal Qt Widgets program that shows one window, in one run.
#   bench/startup/startup.sh [rounds]
# Builds in Release (build-release). Windows go to Qt's offscreen platform unless QT_QPA_PLATFORM
# says otherwise. Counts the TCP connections start-up opens with strace when it is installed.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${1:-7}
build="$top/build-release"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel 2 --target quillon quillon-sandbox bench_minimal_window >/dev/null
exec python3 "$top/bench/startup/startup.py" "$build" "$rounds"
