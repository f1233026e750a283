#!/usr/bin/env bash
# Times the spreadsheet preview, from opening a workbook to the first painted screen of its largest
# sheet, against LibreOffice's headless conversion of that sheet to CSV.
#   bench/spreadsheet/preview.sh [rounds]
# Needs LibreOffice Calc (apt-get install libreoffice-calc-nogui), which only this benchmark uses.
# Uses the workbooks of make_workbooks.py: the 1,000,000-cell .xlsx (its largest sheet, "Sales",
# holds 500,060 cells) and the 65,000-row ledger saved as .xls.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${1:-5}
source "$top/bench/spreadsheet/common.sh"
bench_setup bench_preview

printf '%-15s %-26s %12s %12s %9s %10s\n' file sheet LibreOffice Quillon faster "peak MB"
run() { # file sheet label; the sheet is the file's first
    local lo ours peak out
    lo=$(libreoffice_seconds "$work/$1" 1)
    out=$(QT_QPA_PLATFORM=offscreen "$bench" "$work/$1" "$2" "$rounds" 2>/dev/null)
    grep -q 'A1 "Date"' <<<"$out" || { echo "$out" >&2; echo "the preview did not show the sheet" >&2; exit 1; }
    ours=$(sed -n 's/.*median \([0-9.]*\) ms.*/\1/p' <<<"$out")
    peak=$(sed -n 's/peak memory: \([0-9.]*\) MB/\1/p' <<<"$out")
    printf '%-15s %-26s %10.0f ms %9.1f ms %8.0fx %10s\n' "$1" "$3" "$(awk -v s="$lo" 'BEGIN { print s * 1000 }')" \
        "$ours" "$(awk -v s="$lo" -v m="$ours" 'BEGIN { print s * 1000 / m }')" "$peak"
    sed -n 's/^median round: /    /p' <<<"$out"
}
run ledger.xlsx Sales "Sales, 500,060 cells"
run ledger65k.xls Sales "Sales, 65,000 rows"
