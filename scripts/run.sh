#!/usr/bin/env bash
# Installs what is missing, builds the program and the offline sandbox, starts the sandbox on
# 127.0.0.1 and the program in sandbox mode against it (under a virtual display when there is none).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
build="$top/build"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)" --target quillon quillon-sandbox

state=$(mktemp -d "${TMPDIR:-/tmp}/quillon-sandbox-XXXXXX")
"$build/tools/sandbox/quillon-sandbox" --folder "$state" > "$state/sandbox.out" &
sandbox=$!
trap 'kill "$sandbox" 2>/dev/null; wait "$sandbox" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
    grep -q '^account-password=' "$state/sandbox.out" 2>/dev/null && break
    kill -0 "$sandbox" 2>/dev/null || { echo "the sandbox did not start" >&2; exit 1; }
    sleep 0.1
done
config=$(sed -n 's/^config=//p' "$state/sandbox.out")
[ -n "$config" ] || { echo "the sandbox did not start" >&2; exit 1; }
echo "Offline sandbox: $(sed -n 's/^url=//p' "$state/sandbox.out")"
echo "Sign-in page for granting authority (the program opens it in your browser):"
echo "  $(sed -n 's/^signin-url=//p' "$state/sandbox.out"), as the test user:"
grep -E '^test-user-' "$state/sandbox.out" | sed 's/^/  /' || true
grep -E '^account-' "$state/sandbox.out" || true

# A practice home of this run's own, so the sandbox never touches real data: one business, the
# sandbox's test organisation, selected at start.
home="$state/home"
mkdir -p "$home/Quillon"
vrn=$(sed -n 's/^test-user-vrn=//p' "$state/sandbox.out")
name="Sandbox Test Organisation"
printf '{"searchRef":"%s","vrn":"%s"}\r\n' "$name" "$vrn" > "$home/Quillon/Clients.dat"
printf '[Application]\r\nClient=%s\r\n' "$name" > "$home/Quillon/App.ini"
echo "Practice data: $home/Quillon (business \"$name\", VAT registration number $vrn)"

export QUILLON_CONFIG="$config"
export XDG_DATA_HOME="$home"
run=("$build/src/quillon" -sandbox "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    xvfb-run -a "${run[@]}"
else
    "${run[@]}"
fi
