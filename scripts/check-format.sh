#!/usr/bin/env bash
# Format and static checks of the test command. clang-format checks every tracked C++ file;
# clang-tidy (bugprone and performance checks, see .clang-tidy) checks the sources changed by the
# last commit and the working tree, or every source with QUILLON_TIDY_ALL=1.
# Usage: check-format.sh BUILD_DIR (a configured build with compile_commands.json)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: check-format.sh BUILD_DIR}
cd "$top"

mapfile -t cxx < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror "${cxx[@]}"

if [ "${QUILLON_TIDY_ALL:-0}" = 1 ]; then
    mapfile -t sources < <(git ls-files 'src/*.cpp' 'tools/*.cpp')
else
    # A clone without a parent commit checks the whole tree.
    base=$(git rev-parse -q --verify HEAD~1 || git hash-object -t tree /dev/null)
    mapfile -t sources < <({ git diff --name-only --diff-filter=AMR "$base" -- 'src/*.cpp' 'tools/*.cpp'
                             git ls-files --others --exclude-standard 'src/*.cpp' 'tools/*.cpp'; } | sort -u)
fi
if [ ${#sources[@]} -gt 0 ]; then
    # The build's GCC-only warning options mean nothing to clang.
    printf '%s\n' "${sources[@]}" |
        xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option
fi
echo "Format and static checks passed (${#sources[@]} sources checked by clang-tidy)."
