#!/usr/bin/env bash
# Times the workbook import against LibreOffice's headless conversion of the same files to CSV.
#   bench/spreadsheet/run.sh [rounds]
# Needs LibreOffice Calc (apt-get install libreoffice-calc-nogui), which only this benchmark uses.
# Makes a 1,000,000-cell .xlsx of three sheets and a .xls with a 65,000-row sheet, builds
# bench_spreadsheet in Release and prints the figures of both.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${1:-5}
source "$top/bench/spreadsheet/common.sh"
bench_setup bench_spreadsheet

printf '%-15s %-28s %12s %12s %9s %10s\n' file "boxes at" "LibreOffice" Quillon faster "peak MB"
run() { # file sheet first-cell label
    local lo ours peak
    lo=$(libreoffice_seconds "$work/$1" -1)
    local out
    out=$("$bench" "$work/$1" "$2" "$3" "$rounds")
    ours=$(sed -n 's/.*median \([0-9.]*\) ms.*/\1/p' <<<"$out")
    peak=$(sed -n 's/peak memory: \([0-9.]*\) MB/\1/p' <<<"$out")
    grep -q '^import valid' <<<"$out" || { echo "$out" >&2; echo "the import did not read the figures" >&2; exit 1; }
    printf '%-15s %-28s %10.0f ms %9.1f ms %8.0fx %10s\n' "$1" "$4" "$(awk -v s="$lo" 'BEGIN { print s * 1000 }')" \
        "$ours" "$(awk -v s="$lo" -v m="$ours" 'BEGIN { print s * 1000 / m }')" "$peak"
}
# LibreOffice is timed first on each file (the first start of its profile is left out by the
# conversion to .xls above).
run ledger.xlsx "VAT Return" B3 "summary sheet"
run ledger.xlsx Purchases J49992 "end of a 500,000-cell sheet"
run ledger65k.xls "VAT Return" B3 "summary sheet"
run ledger65k.xls Sales J64992 "end of the 65,000-row sheet"
