#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures runs over collections built from the real name lists of
# bench/data in the layouts people keep disc images in, against the
# machine's floor, and prints the median, minimum and maximum of RUNS runs:
# the recursive dry run over a tree of SYSTEMS system folders holding FILES
# files against "find ROOT -type f" of the same tree, the flat dry run over
# sheets beside their track files against the same dry run where no sheet is
# read, and the copy of the chosen discs with their tracks against "cp" of
# the same files. A part this varevor-cli cannot do yet is said, not
# measured, and makes the script end with status 1.
#
# Environment: BUILD (build directory, default build), RUNS (5), SYSTEMS
# (30), FILES (300000), LIST (disc list of the flat layout,
# redump-sega-saturn), TRACKS (track files per disc of the flat layout on
# average, 4), FILE_SIZE (bytes per track file of the flat layout, 16384;
# the tree's files are empty), SEED (1), TMPDIR.
set -euo pipefail
. "$(dirname "$0")/bench_common.sh"

BUILD=${BUILD:-build}
RUNS=${RUNS:-5}
SYSTEMS=${SYSTEMS:-30}
FILES=${FILES:-300000}
LIST=${LIST:-redump-sega-saturn}
TRACKS=${TRACKS:-4}
FILE_SIZE=${FILE_SIZE:-16384}
SEED=${SEED:-1}

cli="$BUILD/app/varevor-cli"
generate="$BUILD/bench/varevor-generate-discs"
for tool in "$cli" "$generate"; do
    [ -x "$tool" ] || { echo "missing $tool: build first (cmake --build $BUILD)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/varevor-disc-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=()
fail() { failures+=("$1"); }
load_before=$(load)

row() { printf '%-52s %9s %9s %9s\n' "$1" "$2" "$3" "$4"; }
rows=()
add_row() { rows+=("$(row "$@")"); }

# --- The tree: SYSTEMS system folders, FILES files, every layout. ---
"$generate" --out "$work/tree" --layout tree --systems "$SYSTEMS" --files "$FILES" --seed "$SEED" |
    tee "$work/tree.txt"
tree_source="$work/tree/source"
tree_data="$work/tree/data"
tree_files=$(find "$tree_source" -type f | wc -l)
tree_candidates=$(candidates_of "$work/tree.txt")
find "$tree_source" -type f > /dev/null
find_ns=()
tree_ns=()
recursive=no
if ! "$cli" sort --help 2>&1 | grep -q -- '--recursive'; then
    fail "recursive dry run: this varevor-cli has no 'sort --recursive' yet, so the tree is not measured"
elif ! "$cli" sort --data-dir "$tree_data" --dry-run --recursive > "$work/tree-run.txt" 2>&1; then
    fail "recursive dry run: varevor-cli sort --dry-run --recursive failed: $(tail -n 1 "$work/tree-run.txt")"
elif [ "$(scored_of "$work/tree-run.txt")" != "$tree_candidates" ]; then
    fail "recursive dry run: it scored $(scored_of "$work/tree-run.txt") files, the tree holds $tree_candidates candidates"
else
    recursive=yes
fi
# Each pair of commands is taken in turn, so that a change of the machine's
# load falls on both sides alike.
for _ in $(seq "$RUNS"); do
    find_ns+=("$(command_ns quietly find "$tree_source" -type f)")
    if [ "$recursive" = yes ]; then
        tree_ns+=("$(command_ns quietly "$cli" sort --data-dir "$tree_data" --dry-run --recursive)")
    fi
done
read -r find_med find_min find_max <<< "$(printf '%s\n' "${find_ns[@]}" | summary)"
add_row "find ROOT -type f ($tree_files files)" "$find_med" "$find_min" "$find_max"
if [ "$recursive" = yes ]; then
    read -r tree_med tree_min tree_max <<< "$(printf '%s\n' "${tree_ns[@]}" | summary)"
    add_row "sort --dry-run --recursive ($tree_candidates candidates)" "$tree_med" "$tree_min" "$tree_max"
    add_row "  ratio to find (target at most 1.5x)" "$(ratio "$tree_med" "$find_med")" "" ""
fi

# --- Flat: sheets beside their tracks, and the same without sheet reading. ---
# The baseline is the same collection written with every sheet named ".iso"
# instead of ".cue", under the same settings (the extension table takes both):
# the same number of files with the same names, sizes and bytes, and the same
# candidates, so the selection, the sizes and the report do the same work; only
# the ".cue" run opens and reads each sheet and looks up the files it names
# (the ".iso" run counts the track files as passed over instead). Taking ".bin"
# as candidates would not do: the tracks would then be scored as games of their
# own, and the runs would differ in far more than the sheets.
flat_args=(--layout sheets --list "$LIST" --tracks "$TRACKS" --file-size "$FILE_SIZE" --seed "$SEED")
"$generate" --out "$work/flat" "${flat_args[@]}" | tee "$work/flat.txt"
"$generate" --out "$work/plain" "${flat_args[@]}" --sheet-extension iso > /dev/null
flat_source="$work/flat/source"
flat_data="$work/flat/data"
flat_files=$(find "$flat_source" -type f | wc -l)
flat_candidates=$(candidates_of "$work/flat.txt")
"$cli" sort --data-dir "$flat_data" --dry-run > "$work/flat-run.txt" 2>&1 ||
    { echo "varevor-cli sort --dry-run failed on the flat layout:" >&2; cat "$work/flat-run.txt" >&2; exit 1; }
"$cli" sort --data-dir "$work/plain/data" --dry-run > /dev/null 2>&1
flat_ns=()
plain_ns=()
for _ in $(seq "$RUNS"); do
    flat_ns+=("$(command_ns quietly "$cli" sort --data-dir "$flat_data" --dry-run)")
    plain_ns+=("$(command_ns quietly "$cli" sort --data-dir "$work/plain/data" --dry-run)")
done
read -r flat_med flat_min flat_max <<< "$(printf '%s\n' "${flat_ns[@]}" | summary)"
read -r plain_med plain_min plain_max <<< "$(printf '%s\n' "${plain_ns[@]}" | summary)"
add_row "flat dry run, $flat_candidates sheets + tracks ($flat_files files)" "$flat_med" "$flat_min" "$flat_max"
add_row "the same files, sheets named .iso (not read)" "$plain_med" "$plain_min" "$plain_max"
add_row "  ratio (target at most 1.1x)" "$(ratio "$flat_med" "$plain_med")" "" ""

# --- The copy of the chosen discs with their tracks, against cp. ---
# The chosen sheets from the dry run's report, then every file each names.
grep '^WILL COPY ' "$flat_data/results.txt" | sed 's/^[^|]*|[^|]*| //' > "$work/sheets"
while IFS= read -r sheet; do
    echo "$sheet"
    sed -n 's/^FILE "\(.*\)" [A-Z0-9]*\r\{0,1\}$/\1/p' "$flat_source/$sheet"
done < "$work/sheets" > "$work/copied"
chosen=$(wc -l < "$work/sheets")
copied=$(wc -l < "$work/copied")
copied_bytes=$(cd "$flat_source" && xargs -d '\n' -a "$work/copied" cat | wc -c)

# The time of the copy stage of one run, in nanoseconds, from --timings.
stage_ns() {
    "$cli" sort --data-dir "$flat_data" "$@" --timings 2>&1 > /dev/null |
        awk '/Copying files to destination/ {printf "%d", $2 * 1e9}'
}
copy_ns=()
run_ns=()
cp_ns=()
copy_complete=yes
for k in $(seq "$RUNS"); do
    fresh "$work/dst"
    copy_ns+=("$(stage_ns --destination "$work/dst")")
    fresh "$work/dst"
    run_ns+=("$(command_ns quietly "$cli" sort --data-dir "$flat_data" --destination "$work/dst")")
    fresh "$work/cpdst"
    cp_ns+=("$(command_ns sh -c 'cd "$1" && xargs -d "\n" -a "$2" cp -t "$3"' sh \
        "$flat_source" "$work/copied" "$work/cpdst")")
    # The first time: both destinations must hold the same files with the
    # same bytes, or the times compare different work.
    if [ "$k" -eq 1 ] && ! diff -rq "$work/cpdst" "$work/dst" > "$work/diff.txt" 2>&1; then
        copy_complete=no
        missing=$(grep -c "^Only in $work/cpdst" "$work/diff.txt" || true)
        if [ "$missing" -gt 0 ]; then
            fail "copy: varevor-cli sort left $missing of the $copied files of the $chosen chosen discs out of the destination (first: $(head -n 1 "$work/diff.txt")); sheets are not yet copied with their track files, so the copy is not compared with cp"
        else
            fail "copy: varevor-cli sort's destination differs from cp's copy of the same files: $(head -n 1 "$work/diff.txt")"
        fi
    fi
done
rm -rf "$work/dst" "$work/cpdst"
cp_floor=$(printf '%s\n' "${cp_ns[@]}" | summary)
read -r cp_med cp_min cp_max <<< "$cp_floor"
if [ "$copy_complete" = yes ]; then
    copy=$(printf '%s\n' "${copy_ns[@]}" | summary)
    run=$(printf '%s\n' "${run_ns[@]}" | summary)
    read -r copy_med copy_min copy_max <<< "$copy"
    read -r run_med run_min run_max <<< "$run"
    add_row "copy stage, $chosen discs ($copied files, $((copied_bytes / 1048576)) MiB)" \
        "$copy_med" "$copy_min" "$copy_max"
    add_row "whole sort run into an empty destination" "$run_med" "$run_min" "$run_max"
fi
add_row "cp of the same $copied files" "$cp_med" "$cp_min" "$cp_max"
# The target is on the copy stage (the copy itself, as --timings times it);
# the whole run adds the scan, the choice and the log, shown beside it.
if [ "$copy_complete" = yes ]; then
    add_row "  copy stage / cp (target at most 1.2x)" "$(ratio "$copy_med" "$cp_med")" "" ""
    add_row "  whole run / cp" "$(ratio "$run_med" "$cp_med")" "" ""
fi

echo
echo "tree: $SYSTEMS system folders, $tree_files files; flat: $LIST, $flat_files files, $FILE_SIZE bytes" \
    "per track; $RUNS runs; $(nproc) cores, load average $load_before at the start, $(load) at the end"
row "measurement (seconds)" median min max
printf '%s\n' "${rows[@]}"
if [ "${#failures[@]}" -gt 0 ]; then
    echo
    printf 'NOT MEASURED: %s\n' "${failures[@]}" >&2
    exit 1
fi
