# What run.sh and preview.sh share; sourced with $top (the repository) and $rounds set.
# Needs LibreOffice Calc (apt-get install libreoffice-calc-nogui), which only the benchmarks use.

# bench_setup TARGET: builds TARGET in Release (its program: $bench), writes the workbooks of make_workbooks.py to $work
# (removed at exit) and saves the 65,000-row ledger as .xls, which also makes LibreOffice's profile
# so that its first start is not timed.
bench_setup() {
    command -v soffice >/dev/null || { echo "soffice not found: apt-get install libreoffice-calc-nogui" >&2; exit 2; }
    build="$top/build-release"
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --parallel 2 --target "$1" >/dev/null
    bench="$build/bench/spreadsheet/$1"
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    export HOME="$work/home" # LibreOffice keeps its profile there
    mkdir -p "$HOME"
    python3 "$top/bench/spreadsheet/make_workbooks.py" "$work"
    soffice --headless --convert-to 'xls:MS Excel 97' --outdir "$work" "$work/ledger65k.xlsx" >/dev/null 2>&1
}

# libreoffice_seconds FILE SHEET: median wall time in seconds, over $rounds, of LibreOffice
# converting sheet SHEET (1 the first, -1 every sheet) of FILE to CSV as shown.
libreoffice_seconds() {
    local filter="csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true,false,false,$2"
    local times=()
    for _ in $(seq "$rounds"); do
        rm -rf "$work/csv"
        local start end
        start=$(date +%s.%N)
        soffice --headless --convert-to "$filter" --outdir "$work/csv" "$1" >/dev/null 2>&1
        end=$(date +%s.%N)
        compgen -G "$work/csv/*.csv" >/dev/null || { echo "LibreOffice wrote no CSV for $1" >&2; exit 1; }
        times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")
    done
    printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((rounds + 1) / 2))p"
}
