#!/bin/sh
# Starts the practice launcher twice on a new practice home, with check_practice_data.py as the
# program: the first start seeds the data folder, the second must find it as the first left it.
#   practice_seed.sh LAUNCHER SANDBOX CHECK
set -eu
launcher=$1 sandbox=$2 check=$3
home=$(mktemp -d "${TMPDIR:-/tmp}/quillon-practice-seed-XXXXXX")
trap 'rm -rf "$home"' EXIT
export QUILLON_PRACTICE_HOME="$home/practice" QUILLON_SANDBOX="$sandbox" QUILLON_PROGRAM="$check"
"$launcher" seeded
cp "$home/practice/data/Quillon/Clients.dat" "$home/Clients.first"
"$launcher" kept
cmp "$home/Clients.first" "$home/practice/data/Quillon/Clients.dat"
echo "practice seed: ok"
