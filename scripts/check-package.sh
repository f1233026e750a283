#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh) and checks it as an installation: its files and
# dependencies, Debian's checker (lintian), its desktop entries and AppStream metadata, and the
# programs unpacked from it, which answer --version without a display and start in sandbox mode
# against the packaged sandbox.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
deb=$("$top/scripts/package.sh" | tail -n 1)
[ -f "$deb" ] || { echo "check-package: no package was made" >&2; exit 1; }

problems=0
problem() {
    echo "check-package: $*" >&2
    problems=$((problems + 1))
}

# Files: everything an installation needs, under /usr, and nothing of the tests or benchmarks.
files=$(dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|')
wanted=(
    /usr/bin/quillon /usr/bin/quillon-cli /usr/bin/quillon-sandbox /usr/bin/quillon-practice
    /usr/share/applications/info.quillon.Quillon.desktop
    /usr/share/applications/info.quillon.Quillon.Practice.desktop
    /usr/share/metainfo/info.quillon.Quillon.metainfo.xml
    /usr/share/man/man1/quillon.1.gz /usr/share/man/man1/quillon-cli.1.gz
    /usr/share/man/man1/quillon-practice.1.gz /usr/share/man/man1/quillon-sandbox.1.gz
    /usr/share/doc/quillon/copyright /usr/share/doc/quillon/changelog.gz
    /usr/share/icons/hicolor/scalable/apps/quillon.svg
)
for size in 16 32 48 64 128 256; do
    wanted+=("/usr/share/icons/hicolor/${size}x${size}/apps/quillon.png")
done
for file in "${wanted[@]}"; do
    grep -qxF "$file" <<<"$files" || problem "$file is missing from the package"
done
while read -r file; do
    problem "$file does not belong in the package"
done < <(grep -E '^/usr/local/|test|bench|\.a$|/include/' <<<"$files" || true)
while read -r file; do
    problem "$file is outside /usr"
done < <(grep -vE '^/(usr/?.*)?$' <<<"$files" || true)

# Depends: runtime packages only, Qt's among them.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(tr ',|' '\n' <<<"$depends" | sed -E 's/\(.*\)//; s/[[:space:]]//g; s/:.*//' | grep -v '^$')
while read -r name; do
    problem "a development package is a dependency: $name"
done < <(grep -E -- '-dev$' <<<"$names" || true)
for name in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 fonts-crosextra-carlito xdg-utils; do
    grep -qxF "$name" <<<"$names" || problem "$name is not a dependency"
done

# Debian's checker: no error or warning but those overridden in packaging/lintian-overrides (which
# the package carries where lintian looks for it), each after a comment that gives its reason.
overrides="$top/packaging/lintian-overrides"
while read -r line; do
    problem "a lintian override without a reason (a comment above it): $line"
done < <(awk '/^[[:space:]]*#/ { reason = 1; next } /^[[:space:]]*$/ { reason = 0; next } !reason' "$overrides")
# (With --show-overrides, lintian 2.116 counts the overridden tags as failures too.)
lintian --fail-on error,warning "$deb" ||
    problem "lintian found errors or warnings that packaging/lintian-overrides does not list"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quillon-check-package-XXXXXX")
sandbox=""
cleanup() {
    [ -z "$sandbox" ] || { kill "$sandbox" 2>/dev/null || true; wait "$sandbox" 2>/dev/null || true; }
    rm -rf "$scratch"
}
trap cleanup EXIT
root="$scratch/root"
dpkg -x "$deb" "$root"
bin="$root/usr/bin"

desktop-file-validate "$root"/usr/share/applications/*.desktop || problem "a desktop entry is not valid"
appstreamcli validate --no-net "$root/usr/share/metainfo/info.quillon.Quillon.metainfo.xml" ||
    problem "the AppStream metadata is not valid"

# --version answers before any display or Qt platform is needed.
expected="Quillon $(dpkg-deb -f "$deb" Version)"
for program in quillon-cli quillon; do
    answer=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=no-such-platform "$bin/$program" --version) ||
        problem "$program --version failed"
    [ "$answer" = "$expected" ] || problem "$program --version printed \"$answer\", not \"$expected\""
done

# The unpacked program in sandbox mode against the unpacked sandbox, on an empty data folder, until
# it has started; then closed as the desktop closes it at log-out.
mkdir -p "$scratch/sandbox" "$scratch/data" "$scratch/instance" "$scratch/tmp"
"$bin/quillon-sandbox" --folder "$scratch/sandbox" > "$scratch/sandbox.out" &
sandbox=$!
for _ in $(seq 1 100); do
    grep -q '^config=' "$scratch/sandbox.out" && break
    kill -0 "$sandbox" 2>/dev/null || break
    sleep 0.1
done
config=$(sed -n 's/^config=//p' "$scratch/sandbox.out")
if [ -z "$config" ]; then
    problem "the packaged sandbox did not start"
else
    log="$scratch/prompts.jsonl"
    QT_QPA_PLATFORM=offscreen QUILLON_PROMPT_LOG="$log" XDG_DATA_HOME="$scratch/data" \
        QUILLON_INSTANCE_FOLDER="$scratch/instance" QUILLON_CONFIG="$config" TMPDIR="$scratch/tmp" \
        "$bin/quillon" -sandbox &
    program=$!
    # Started once it holds its data folder's lock; then left running for a few seconds.
    for _ in $(seq 1 300); do
        [ -e "$scratch/data/Quillon/Lock.dat" ] && break
        kill -0 "$program" 2>/dev/null || break
        sleep 0.1
    done
    [ -e "$scratch/data/Quillon/Lock.dat" ] || problem "the packaged program did not take its data folder's lock"
    sleep 3
    if kill -0 "$program" 2>/dev/null; then
        kill -TERM "$program"
        status=0
        wait "$program" || status=$?
        [ "$status" -eq 0 ] || problem "the packaged program ended with $status after SIGTERM"
    else
        status=0
        wait "$program" || status=$?
        problem "the packaged program ended by itself, with $status"
    fi
    [ -e "$scratch/data/Quillon/Lock.dat" ] && problem "the packaged program left its lock behind"
    if [ -s "$log" ]; then
        echo "Prompts of the packaged program:"
        cat "$log"
    fi
fi

if [ "$problems" -gt 0 ]; then
    echo "check-package: $problems problem(s) with $deb" >&2
    exit 1
fi
echo "check-package: $deb is sound"
