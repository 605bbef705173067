#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures what the catalog of archive listings saves, and prints the
# median, minimum and maximum of RUNS runs of each:
#
# - a merged GoodTools set (one archive per game holding every dump of it):
#   the dry run that takes every archive apart with no catalog (the first
#   run) against the same dry run with the catalog the first one left (the
#   second run);
# - one-file zips (one dump per zip) under the goodtools preset, which
#   looks into every zip for its container order: the first run, the
#   second run with the catalog, against the classic dry run (--preset
#   classic), which never opens an archive (target: second run at most
#   1.1x classic). The second run without a clone list and the scan
#   stages (from --timings) show how much of the difference is the
#   archives' and how much the preset's other work.
#
# Each command is taken in turn, so that a change of the machine's load
# falls on every side alike. A run that fails, or that finds another number
# of files than the set holds, is said, not measured, and makes the script
# end with status 1.
#
# Environment: BUILD (build directory, default build), RUNS (5), ARCHIVES
# (2000) and MEMBERS (10000) of the merged set, ZIPS (5000) one-file zips,
# FORMAT (zip) of the merged set, SEED (1), TMPDIR.
set -euo pipefail
. "$(dirname "$0")/bench_common.sh"

BUILD=${BUILD:-build}
RUNS=${RUNS:-5}
ARCHIVES=${ARCHIVES:-2000}
MEMBERS=${MEMBERS:-10000}
ZIPS=${ZIPS:-5000}
FORMAT=${FORMAT:-zip}
SEED=${SEED:-1}

cli="$BUILD/app/varevor-cli"
generate="$BUILD/bench/varevor-generate-archives"
for tool in "$cli" "$generate"; do
    [ -x "$tool" ] || { echo "missing $tool: build first (cmake --build $BUILD)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/varevor-catalog-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=()
fail() { failures+=("$1"); }
load_before=$(load)

row() { printf '%-60s %9s %9s %9s\n' "$1" "$2" "$3" "$4"; }
rows=()
add_row() { rows+=("$(row "$@")"); }
# A row of the median, minimum and maximum of the nanoseconds after the label.
add_summary_row() {
    local label=$1 med min max
    shift
    read -r med min max <<< "$(printf '%s\n' "$@" | summary)"
    add_row "$label" "$med" "$min" "$max"
}
# A row of the ratio of the medians of the arrays named $2 and $3.
add_ratio_row() {
    local -n over=$2 under=$3
    local a b
    a=$(printf '%s\n' "${over[@]}" | summary | cut -d ' ' -f 1)
    b=$(printf '%s\n' "${under[@]}" | summary | cut -d ' ' -f 1)
    add_row "$1" "$(ratio "$a" "$b")" "" ""
}
forget() { rm -f "$1"/catalog.sqlite "$1"/catalog.sqlite-wal "$1"/catalog.sqlite-shm; }

# One dry run over set directory $1 with the sort options after it; its
# output in $work/run.txt.
dry_run() {
    local set_dir=$1
    shift
    "$cli" sort --data-dir "$set_dir/data" --source "$set_dir/source" --destination "$work/dst" \
        --dry-run "$@" > "$work/run.txt" 2>&1
}
# Checks that a dry run succeeds and scores $2 files; says why not.
check_run() {
    local label=$1 expected=$2
    shift 2
    if ! dry_run "$@"; then
        fail "$label: varevor-cli sort --dry-run failed: $(tail -n 1 "$work/run.txt")"
        return 1
    fi
    if [ "$(scored_of "$work/run.txt")" != "$expected" ]; then
        fail "$label: the dry run scored $(scored_of "$work/run.txt") files where the set holds $expected"
        return 1
    fi
}
# One timed dry run: its whole time and its scan stage's (from --timings),
# in nanoseconds, on one line.
timed_dry_run() {
    local start end
    start=$(now)
    dry_run "$@" --timings || true
    end=$(now)
    echo "$((end - start)) $(awk '/^Timing: .* Finding filenames/ {printf "%d", $2 * 1e9}' "$work/run.txt")"
}
# Splits lines "whole scan" into the arrays named $1 (whole) and $2 (scan).
split_times() {
    local -n whole=$1 scan=$2
    local w s
    shift 2
    for line in "$@"; do
        read -r w s <<< "$line"
        whole+=("$w")
        scan+=("$s")
    done
}
mkdir "$work/dst"

# --- A merged set: the first run against the second. ---
merged="$work/merged"
"$generate" --out "$merged" --format "$FORMAT" --archives "$ARCHIVES" --members "$MEMBERS" \
    --seed "$SEED" | tee "$work/merged.txt"
merged_candidates=$(candidates_of "$work/merged.txt")
merged_args=(--archives merged)
if check_run "merged set" "$merged_candidates" "$merged" "${merged_args[@]}"; then
    first=()
    second=()
    for _ in $(seq "$RUNS"); do
        forget "$merged/data"
        first+=("$(timed_dry_run "$merged" "${merged_args[@]}")")
        second+=("$(timed_dry_run "$merged" "${merged_args[@]}")")
    done
    first_ns=() first_scan=() second_ns=() second_scan=()
    split_times first_ns first_scan "${first[@]}"
    split_times second_ns second_scan "${second[@]}"
    add_row "$FORMAT: $ARCHIVES merged archives holding $merged_candidates dumps" "" "" ""
    add_summary_row "  first dry run (no catalog)" "${first_ns[@]}"
    add_summary_row "    its scan stage" "${first_scan[@]}"
    add_summary_row "  second dry run (with the catalog)" "${second_ns[@]}"
    add_summary_row "    its scan stage" "${second_scan[@]}"
    add_ratio_row "  second / first" second_ns first_ns
fi
rm -rf "$merged"

# --- One-file zips under a preset that looks into them. ---
zips="$work/zips"
"$generate" --out "$zips" --format zip --archives "$ZIPS" --members "$ZIPS" --seed "$SEED" |
    tee "$work/zips.txt"
zip_count=$(find "$zips/source" -maxdepth 1 -type f -name '*.zip' | wc -l)
preset_args=(--preset goodtools)
classic_args=(--preset classic)
if check_run "one-file zips, goodtools" "$zip_count" "$zips" "${preset_args[@]}" &&
    check_run "one-file zips, classic" "$zip_count" "$zips" "${classic_args[@]}"; then
    first=()
    second=()
    unlisted=()
    classic=()
    for _ in $(seq "$RUNS"); do
        forget "$zips/data"
        first+=("$(timed_dry_run "$zips" "${preset_args[@]}")")
        second+=("$(timed_dry_run "$zips" "${preset_args[@]}")")
        unlisted+=("$(timed_dry_run "$zips" "${preset_args[@]}" --clone-list none)")
        classic+=("$(timed_dry_run "$zips" "${classic_args[@]}")")
    done
    # shellcheck disable=SC2034 # filled through split_times' names
    unlisted_ns=() unlisted_scan=()
    split_times unlisted_ns unlisted_scan "${unlisted[@]}"
    first_ns=() first_scan=() second_ns=() second_scan=() classic_ns=() classic_scan=()
    split_times first_ns first_scan "${first[@]}"
    split_times second_ns second_scan "${second[@]}"
    split_times classic_ns classic_scan "${classic[@]}"
    add_row "$zip_count one-file zips" "" "" ""
    add_summary_row "  goodtools dry run, first (no catalog)" "${first_ns[@]}"
    add_summary_row "    its scan stage" "${first_scan[@]}"
    add_summary_row "  goodtools dry run, second (with the catalog)" "${second_ns[@]}"
    add_summary_row "    its scan stage" "${second_scan[@]}"
    add_summary_row "  the same without a clone list (--clone-list none)" "${unlisted_ns[@]}"
    add_summary_row "  classic dry run (opens no archive)" "${classic_ns[@]}"
    add_summary_row "    its scan stage" "${classic_scan[@]}"
    add_ratio_row "  second / classic (target at most 1.1x)" second_ns classic_ns
    add_ratio_row "  second without a clone list / classic" unlisted_ns classic_ns
    add_ratio_row "  second's scan stage / classic's" second_scan classic_scan
    add_ratio_row "  first / classic" first_ns classic_ns
fi

echo
echo "catalog: $ARCHIVES merged $FORMAT archives with $MEMBERS dumps, $ZIPS one-file zips;" \
    "$RUNS runs; $(nproc) cores, load average $load_before at the start, $(load) at the end"
row "measurement (seconds)" median min max
printf '%s\n' "${rows[@]}"
if [ "${#failures[@]}" -gt 0 ]; then
    echo
    printf 'NOT MEASURED: %s\n' "${failures[@]}" >&2
    exit 1
fi
