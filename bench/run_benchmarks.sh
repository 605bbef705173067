#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures a sorting run against the machine's floor on one generated
# collection and prints a table: the dry run against "ls -f" of the same nine
# directories, the same dry run writing the --json report, the copy stage
# against "cp" of the same files, the hard-link
# and symbolic-link modes against "cp -l" and "cp -s" of the same files, a
# second run with --skip-identical over the destination the first copy
# filled, against that first copy and against "rsync -a" of the same files
# over the same up-to-date destination, the reflink mode
# against "cp --reflink=always" on a loop-mounted XFS (or Btrfs) image where
# one can be made, the peak memory of the dry run with and without --json,
# the desktop program's run, results panel and live results against the
# command line, the live results alone, then the selection stages alone under
# Google Benchmark.
#
# Environment: BUILD (build directory, default build), NAMES (50000),
# RUNS (5), FILE_SIZE (bytes per ROM file, 16384), SEED (1), TMPDIR.
set -euo pipefail
. "$(dirname "$0")/bench_common.sh"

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
command -v rsync > /dev/null || { echo "missing rsync: run scripts/install-deps.sh" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/varevor-bench.XXXXXX")
mounted=""
cleanup() {
    [ -n "$mounted" ] && umount "$mounted" 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT
"$generate" --out "$work" --names "$NAMES" --file-size "$FILE_SIZE" --seed "$SEED"
data="$work/data"
source_dir="$work/source"
art_dirs=("$work"/art1 "$work"/art2 "$work"/art3 "$work"/art4 "$work"/art5 "$work"/art6 "$work"/art7 "$work"/art8)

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
# The same dry run writing the JSON report of every candidate.
json=$(time_runs "$cli" sort --data-dir "$data" --dry-run --json "$work/run.json" | summary)
json_peak_kib=$("$cli" sort --data-dir "$data" --dry-run --json "$work/run.json" --timings 2>&1 >/dev/null |
    awk '/peak memory/ {print $4}')
json_bytes=$(wc -c < "$work/run.json")

# The chosen files, from the report of the dry run.
grep '^WILL COPY ' "$data/results.txt" | sed 's/^[^|]*|[^|]*| //' > "$work/winners"
winners=$(wc -l < "$work/winners")

sed "s|^|$source_dir/|" "$work/winners" > "$work/winners-absolute"

# The time of the copy stage of one run, in nanoseconds, from --timings.
stage_ns() {
    "$cli" sort --data-dir "$data" "$@" --timings 2>&1 >/dev/null |
        awk '/Copying files to destination/ {printf "%d", $2 * 1e9}'
}

copy_ns=()
skip_ns=()
skip_run_ns=()
content_ns=()
rsync_ns=()
cp_ns=()
hard_ns=()
cpl_ns=()
soft_ns=()
cps_ns=()
for _ in $(seq "$RUNS"); do
    fresh "$work/dst"
    copy_ns+=("$(stage_ns --destination "$work/dst")")
    # A second run over the destination the first one filled: the copy stage
    # and the whole command, then the same with the bytes compared.
    skip_ns+=("$(stage_ns --destination "$work/dst" --skip-identical)")
    skip_run_ns+=("$(command_ns quietly "$cli" sort --data-dir "$data" --destination "$work/dst" \
        --skip-identical)")
    content_ns+=("$(stage_ns --destination "$work/dst" --skip-identical=content)")
    # rsync -a of the same files over the same up-to-date destination; its
    # first pass settles what it keeps beyond size and time (modes, owners).
    rsync -a --files-from="$work/winners" "$source_dir/" "$work/dst/"
    rsync_ns+=("$(command_ns rsync -a --files-from="$work/winners" "$source_dir/" "$work/dst/")")

    fresh "$work/cpdst"
    cp_ns+=("$(command_ns sh -c 'cd "$1" && xargs -d "\n" -a "$2" cp -t "$3"' sh \
        "$source_dir" "$work/winners" "$work/cpdst")")

    fresh "$work/dst"
    hard_ns+=("$(stage_ns --destination "$work/dst" --mode hardlink)")
    fresh "$work/cpdst"
    cpl_ns+=("$(command_ns sh -c 'cd "$1" && xargs -d "\n" -a "$2" cp -l -t "$3"' sh \
        "$source_dir" "$work/winners" "$work/cpdst")")

    fresh "$work/dst"
    soft_ns+=("$(stage_ns --destination "$work/dst" --mode symlink)")
    fresh "$work/cpdst"
    cps_ns+=("$(command_ns xargs -d '\n' -a "$work/winners-absolute" cp -s -t "$work/cpdst")")
done
rm -rf "$work/dst" "$work/cpdst"
copy=$(printf '%s\n' "${copy_ns[@]}" | summary)
skip=$(printf '%s\n' "${skip_ns[@]}" | summary)
skip_run=$(printf '%s\n' "${skip_run_ns[@]}" | summary)
content=$(printf '%s\n' "${content_ns[@]}" | summary)
rsync_second=$(printf '%s\n' "${rsync_ns[@]}" | summary)
cp_floor=$(printf '%s\n' "${cp_ns[@]}" | summary)
hard=$(printf '%s\n' "${hard_ns[@]}" | summary)
cpl=$(printf '%s\n' "${cpl_ns[@]}" | summary)
soft=$(printf '%s\n' "${soft_ns[@]}" | summary)
cps=$(printf '%s\n' "${cps_ns[@]}" | summary)

# Clones need a file system that shares extents: an XFS image with reflink
# (or a Btrfs one), loop-mounted, holding a copy of the source directory.
reflink_note=""
reflink_measured=""
if [ "$(id -u)" -ne 0 ]; then
    reflink_note="not measured: mounting a loop image needs root"
elif ! losetup -f > /dev/null 2>&1; then
    reflink_note="not measured: no free loop device"
else
    image="$work/reflink.img"
    source_bytes=$(du -sb "$source_dir" | cut -f1)
    truncate -s $((source_bytes * 3 + (512 << 20))) "$image"
    if command -v mkfs.xfs > /dev/null && mkfs.xfs -q -m reflink=1 "$image" 2> /dev/null; then
        fs_name=XFS
    elif command -v mkfs.btrfs > /dev/null && mkfs.btrfs -q "$image" > /dev/null 2>&1; then
        fs_name=Btrfs
    else
        fs_name=""
        reflink_note="not measured: neither mkfs.xfs nor mkfs.btrfs could make an image"
    fi
    if [ -n "$fs_name" ]; then
        mkdir "$work/cow"
        if mount -o loop "$image" "$work/cow" 2> /dev/null; then
            mounted="$work/cow"
            cp -a "$source_dir" "$work/cow/source"
            sed "s|^|$work/cow/source/|" "$work/winners" > "$work/winners-cow"
            # One run with a report, to show that the files were cloned.
            mkdir "$work/cow/dst"
            "$cli" sort --data-dir "$data" --source "$work/cow/source" --destination "$work/cow/dst" \
                --mode reflink --json "$work/reflink.json" > /dev/null 2>&1 || true
            cloned=$(grep -o '"cloned": [0-9]*' "$work/reflink.json" | head -n 1 | awk '{print $2}' || true)
            reflink_ns=()
            cowcopy_ns=()
            cpr_ns=()
            for _ in $(seq "$RUNS"); do
                fresh "$work/cow/dst"
                reflink_ns+=("$(stage_ns --source "$work/cow/source" --destination "$work/cow/dst" \
                    --mode reflink)")
                fresh "$work/cow/dst"
                cowcopy_ns+=("$(stage_ns --source "$work/cow/source" --destination "$work/cow/dst")")
                fresh "$work/cow/dst"
                cpr_ns+=("$(command_ns xargs -d '\n' -a "$work/winners-cow" cp --reflink=always \
                    -t "$work/cow/dst")")
            done
            reflink=$(printf '%s\n' "${reflink_ns[@]}" | summary)
            cowcopy=$(printf '%s\n' "${cowcopy_ns[@]}" | summary)
            cpr=$(printf '%s\n' "${cpr_ns[@]}" | summary)
            reflink_measured="$fs_name"
        else
            reflink_note="not measured: the loop image could not be mounted"
        fi
    fi
fi

row() { printf '%-44s %9s %9s %9s\n' "$1" "$2" "$3" "$4"; }
read -r dry_med dry_min dry_max <<< "$dry"
read -r list_med list_min list_max <<< "$list"
read -r json_med json_min json_max <<< "$json"
read -r copy_med copy_min copy_max <<< "$copy"
read -r cp_med cp_min cp_max <<< "$cp_floor"
read -r skip_med skip_min skip_max <<< "$skip"
read -r skip_run_med skip_run_min skip_run_max <<< "$skip_run"
read -r content_med content_min content_max <<< "$content"
read -r rsync_med rsync_min rsync_max <<< "$rsync_second"
read -r hard_med hard_min hard_max <<< "$hard"
read -r cpl_med cpl_min cpl_max <<< "$cpl"
read -r soft_med soft_min soft_max <<< "$soft"
read -r cps_med cps_min cps_max <<< "$cps"

echo
echo "$NAMES names, 8 art directories, $winners files chosen, $FILE_SIZE bytes each, $RUNS runs"
row "measurement (seconds)" median min max
row "varevor-cli sort --dry-run" "$dry_med" "$dry_min" "$dry_max"
row "ls -f of the same nine directories" "$list_med" "$list_min" "$list_max"
row "  ratio (target at most 2x)" "$(ratio "$dry_med" "$list_med")" "" ""
row "sort --dry-run --json ($((json_bytes / 1048576)) MiB report)" "$json_med" "$json_min" "$json_max"
row "  ratio to the dry run (target at most 1.2x)" "$(ratio "$json_med" "$dry_med")" "" ""
row "copy stage of a real run" "$copy_med" "$copy_min" "$copy_max"
row "cp of the same files" "$cp_med" "$cp_min" "$cp_max"
row "  ratio (target at most 1.1x)" "$(ratio "$copy_med" "$cp_med")" "" ""
row "copy stage, --mode hardlink" "$hard_med" "$hard_min" "$hard_max"
row "cp -l of the same files" "$cpl_med" "$cpl_min" "$cpl_max"
row "  ratio to cp -l (target at most 1.2x)" "$(ratio "$hard_med" "$cpl_med")" "" ""
row "  copy mode / hardlink (target at least 10x)" "$(ratio "$copy_med" "$hard_med")" "" ""
row "copy stage, --mode symlink" "$soft_med" "$soft_min" "$soft_max"
row "cp -s of the same files" "$cps_med" "$cps_min" "$cps_max"
row "  ratio to cp -s" "$(ratio "$soft_med" "$cps_med")" "" ""
row "second run, --skip-identical (copy stage)" "$skip_med" "$skip_min" "$skip_max"
row "  first copy / second run (target >= 10x)" "$(ratio "$copy_med" "$skip_med")" "" ""
row "rsync -a over the same up-to-date files" "$rsync_med" "$rsync_min" "$rsync_max"
row "  second run / rsync (target <= 1.5x)" "$(ratio "$skip_med" "$rsync_med")" "" ""
row "second run, whole command" "$skip_run_med" "$skip_run_min" "$skip_run_max"
row "  whole second run / dry run" "$(ratio "$skip_run_med" "$dry_med")" "" ""
row "second run, --skip-identical=content" "$content_med" "$content_min" "$content_max"
if [ -n "$reflink_measured" ]; then
    read -r reflink_med reflink_min reflink_max <<< "$reflink"
    read -r cowcopy_med cowcopy_min cowcopy_max <<< "$cowcopy"
    read -r cpr_med cpr_min cpr_max <<< "$cpr"
    row "on $reflink_measured: --mode reflink ($cloned cloned)" "$reflink_med" "$reflink_min" "$reflink_max"
    row "on $reflink_measured: cp --reflink=always" "$cpr_med" "$cpr_min" "$cpr_max"
    row "  ratio to cp --reflink" "$(ratio "$reflink_med" "$cpr_med")" "" ""
    row "on $reflink_measured: copy mode" "$cowcopy_med" "$cowcopy_min" "$cowcopy_max"
    row "  copy mode / reflink" "$(ratio "$cowcopy_med" "$reflink_med")" "" ""
else
    echo "reflink: $reflink_note"
fi
row "peak memory of the dry run (MiB, target < 64)" "$(awk -v k="$peak_kib" 'BEGIN {printf "%.1f", k / 1024}')" "" ""
row "peak memory with --json (MiB, target < 64)" "$(awk -v k="$json_peak_kib" 'BEGIN {printf "%.1f", k / 1024}')" "" ""
echo

# The desktop program's real window on the offscreen platform, against the
# command line on the same collection.
if [ -x "$gui_bench" ]; then
    QT_QPA_PLATFORM=offscreen "$gui_bench" --data-dir "$data" --cli "$cli" --runs "$RUNS" 2>/dev/null
    echo
fi

# The options panel's live results without the window: an edit of a table
# cell, and of a release rule, to the refreshed winners.
live_bench="$BUILD/bench/varevor-live-bench"
if [ -x "$live_bench" ]; then
    "$live_bench" --collection "$work" --edits $((RUNS * 4))
    echo
fi

if [ -x "$selection" ]; then
    "$selection" --benchmark_repetitions="$RUNS" --benchmark_report_aggregates_only=true
fi
