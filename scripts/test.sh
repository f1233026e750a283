#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, checks the
# format and runs clang-tidy (scripts/check-format.sh), runs every test through CTest (windows on
# Qt's offscreen platform, servers on 127.0.0.1), then builds the Debian package and checks it
# (scripts/check-package.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
build="$top/build-test"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLON_SANITIZE=ON
cmake --build "$build" --parallel "$(nproc)"
"$top/scripts/check-format.sh" "$build"
export QT_QPA_PLATFORM=offscreen
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" "$@")
"$top/scripts/check-package.sh"
