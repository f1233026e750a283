#!/usr/bin/env bash
# Installs what is missing, builds the program, the offline sandbox and the practice launcher, and
# runs the launcher from the build tree: the sandbox on 127.0.0.1 and the program in sandbox mode
# against it (under a virtual display when there is none), on a practice home in the build tree.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
build="$top/build"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)" --target quillon quillon-sandbox quillon-practice

export QUILLON_PROGRAM="$build/src/quillon"
export QUILLON_SANDBOX="$build/tools/sandbox/quillon-sandbox"
# The build tree's own practice home, so that a run from a clone never touches ~/.local/state.
export QUILLON_PRACTICE_HOME="${QUILLON_PRACTICE_HOME:-$build/practice}"
run=("$build/packaging/bin/quillon-practice" "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    xvfb-run -a "${run[@]}"
else
    "${run[@]}"
fi
