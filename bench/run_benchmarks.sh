#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures a sorting run against the machine's floor on one generated
# collection and prints a table: the dry run against "ls -f" of the same nine
# directories, the copy stage against "cp" of the same files, the peak memory
# of the dry run, the desktop program's run and results panel against the
# command line, then the selection stages alone under Google Benchmark.
#
# Environment: BUILD (build directory, default build), NAMES (50000),
# RUNS (5), FILE_SIZE (bytes per ROM file, 16384), SEED (1), TMPDIR.
set -euo pipefail

BUILD=${BUILD:-build}
NAMES=${NAMES:-50000}
RUNS=${RUNS:-5}
FILE_SIZE=${FILE_SIZE:-16384}
SEED=${SEED:-1}

cli="$BUILD/app/varevor-cli"
generate="$BUILD/bench/varevor-generate-collection"
selection="$BUILD/bench/varevor-selection-bench"
gui_bench="$BUILD/bench/varevor-gui-bench"
for tool in "$cli" "$generate"; do
    [ -x "$tool" ] || { echo "missing $tool: build first (cmake --build $BUILD)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/varevor-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$generate" --out "$work" --names "$NAMES" --file-size "$FILE_SIZE" --seed "$SEED"
data="$work/data"
source_dir="$work/source"
art_dirs=("$work"/art1 "$work"/art2 "$work"/art3 "$work"/art4 "$work"/art5 "$work"/art6 "$work"/art7 "$work"/art8)

now() { date +%s%N; }
# Reads nanoseconds, one per line; prints median, min and max in seconds.
summary() { sort -n | awk '{v[NR]=$1} END {printf "%.3f %.3f %.3f\n", v[int((NR+1)/2)]/1e9, v[1]/1e9, v[NR]/1e9}'; }
# Runs a command RUNS times and prints one duration in nanoseconds per run.
time_runs() {
    for _ in $(seq "$RUNS"); do
        local start end
        start=$(now)
        "$@" > /dev/null 2>&1
        end=$(now)
        echo $((end - start))
    done
}

# Warm the cache once so both sides read the same cached directories.
ls -f "$source_dir" "${art_dirs[@]}" > /dev/null
"$cli" sort --data-dir "$data" --dry-run > /dev/null 2>&1

dry=$(time_runs "$cli" sort --data-dir "$data" --dry-run | summary)
list=$(time_runs ls -f "$source_dir" "${art_dirs[@]}" | summary)
peak_kib=$("$cli" sort --data-dir "$data" --dry-run --timings 2>&1 >/dev/null | awk '/peak memory/ {print $4}')

# The chosen files, from the report of the dry run.
grep '^WILL COPY ' "$data/results.txt" | sed 's/^[^|]*|[^|]*| //' > "$work/winners"
winners=$(wc -l < "$work/winners")

copy_ns=()
cp_ns=()
for _ in $(seq "$RUNS"); do
    rm -rf "$work/dst" && mkdir "$work/dst"
    seconds=$("$cli" sort --data-dir "$data" --destination "$work/dst" --timings 2>&1 >/dev/null |
        awk '/Copying files to destination/ {print $2}')
    copy_ns+=("$(awk -v s="$seconds" 'BEGIN {printf "%d", s * 1e9}')")

    rm -rf "$work/cpdst" && mkdir "$work/cpdst"
    start=$(now)
    (cd "$source_dir" && xargs -d '\n' -a "$work/winners" cp -t "$work/cpdst")
    end=$(now)
    cp_ns+=($((end - start)))
done
copy=$(printf '%s\n' "${copy_ns[@]}" | summary)
cp_floor=$(printf '%s\n' "${cp_ns[@]}" | summary)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2fx", a / b}'; }
row() { printf '%-44s %9s %9s %9s\n' "$1" "$2" "$3" "$4"; }
read -r dry_med dry_min dry_max <<< "$dry"
read -r list_med list_min list_max <<< "$list"
read -r copy_med copy_min copy_max <<< "$copy"
read -r cp_med cp_min cp_max <<< "$cp_floor"

echo
echo "$NAMES names, 8 art directories, $winners files chosen, $FILE_SIZE bytes each, $RUNS runs"
row "measurement (seconds)" median min max
row "varevor-cli sort --dry-run" "$dry_med" "$dry_min" "$dry_max"
row "ls -f of the same nine directories" "$list_med" "$list_min" "$list_max"
row "  ratio (target at most 2x)" "$(ratio "$dry_med" "$list_med")" "" ""
row "copy stage of a real run" "$copy_med" "$copy_min" "$copy_max"
row "cp of the same files" "$cp_med" "$cp_min" "$cp_max"
row "  ratio (target at most 1.1x)" "$(ratio "$copy_med" "$cp_med")" "" ""
row "peak memory of the dry run (MiB, target < 64)" "$(awk -v k="$peak_kib" 'BEGIN {printf "%.1f", k / 1024}')" "" ""
echo

# The desktop program's real window on the offscreen platform, against the
# command line on the same collection.
if [ -x "$gui_bench" ]; then
    QT_QPA_PLATFORM=offscreen "$gui_bench" --data-dir "$data" --cli "$cli" --runs "$RUNS" 2>/dev/null
    echo
fi

if [ -x "$selection" ]; then
    "$selection" --benchmark_repetitions="$RUNS" --benchmark_report_aggregates_only=true
fi
