#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the dry run over a flat folder of one-file zips named after the
# real name lists of bench/data ("Game (USA).zip" holding "Game (USA).nes"),
# as No-Intro and GoodTools sets are kept: under `--preset classic`, which
# opens no archive, against `--preset no-intro` and `--preset goodtools`,
# which take merged archives apart and prefer one container, so that every
# zip is read. Prints the median, minimum and maximum of RUNS runs of each,
# the ratios, and the scan stage of each (from `--timings`).
#
# Environment: BUILD (build directory, default build), CLI (the varevor-cli
# to measure, default BUILD's; another build's, to compare), RUNS (7), ZIPS
# (30000), TMPDIR.
set -euo pipefail
. "$(dirname "$0")/bench_common.sh"

BUILD=${BUILD:-build}
RUNS=${RUNS:-7}
ZIPS=${ZIPS:-30000}

cli=${CLI:-$BUILD/app/varevor-cli}
generate="$BUILD/bench/varevor-generate-one-file-zips"
for tool in "$cli" "$generate"; do
    [ -x "$tool" ] || { echo "missing $tool: build first (cmake --build $BUILD)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/varevor-one-file-zips.XXXXXX")
trap 'rm -rf "$work"' EXIT
load_before=$(load)
"$generate" --out "$work/source" --zips "$ZIPS"
mkdir "$work/dst" "$work/data"

presets=(classic no-intro goodtools)
dry_run() {
    "$cli" sort --dry-run --data-dir "$work/data" --preset "$1" "${@:2}" "$work/source" "$work/dst"
}
# The scan stage of one dry run, in nanoseconds.
scan_ns() {
    dry_run "$1" --timings 2>&1 >/dev/null |
        awk '/Timing:.*Finding filenames/ {printf "%d\n", $2 * 1e9}'
}

for preset in "${presets[@]}"; do
    dry_run "$preset" > "$work/$preset.txt" 2>&1 ||
        { echo "the $preset dry run failed: $(tail -n 1 "$work/$preset.txt")" >&2; exit 1; }
    scored=$(scored_of "$work/$preset.txt")
    [ "$scored" = "$ZIPS" ] ||
        { echo "the $preset dry run scored $scored files of $ZIPS zips" >&2; exit 1; }
done

declare -A runs scans
# Each preset in turn, so that a change of the machine's load falls on
# every one alike.
for _ in $(seq "$RUNS"); do
    for preset in "${presets[@]}"; do
        runs[$preset]+="$(command_ns quietly dry_run "$preset") "
        scans[$preset]+="$(scan_ns "$preset") "
    done
done

row() { printf '%-58s %9s %9s %9s\n' "$1" "$2" "$3" "$4"; }
echo
echo "$ZIPS one-file zips; $RUNS runs; $(nproc) cores, load average $load_before at the start, $(load) at the end"
row "measurement (seconds)" median min max
declare -A medians
for preset in "${presets[@]}"; do
    read -r med min max <<< "$(printf '%s\n' ${runs[$preset]} | summary)"
    medians[$preset]=$med
    row "sort --dry-run --preset $preset" "$med" "$min" "$max"
    read -r med min max <<< "$(printf '%s\n' ${scans[$preset]} | summary)"
    row "  its scan stage (--timings)" "$med" "$min" "$max"
done
for preset in no-intro goodtools; do
    row "$preset / classic (target at most 1.5x)" \
        "$(ratio "${medians[$preset]}" "${medians[classic]}")" "" ""
done
