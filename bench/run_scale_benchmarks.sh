#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures a dry run over whole trees of real names against the floor of
# walking them: for each size, a tree of one-file zips (or empty files)
# named from the name lists of bench/data (one folder per list and copy, 5,000 names a folder;
# a copy after the first numbers its titles, "Super Metroid 2 (Japan,
# USA).zip", so that every copy is games of its own), then "find ROOT -type
# f" against "varevor-cli sort -n --preset no-intro --recursive" over it,
# with the run's peak memory, the ratio to find and the bytes per file.
#
# Environment: BUILD (build directory, default build), SIZES (files per
# tree, "100000 300000 1000000"), PER_FOLDER (5000), RUNS (3), PRESET
# (no-intro), ZIPS (1: real one-file zips, 0: empty files), TREES (where the trees are made, default a new directory in
# $TMPDIR; given, the trees are kept there and reused).
set -euo pipefail
. "$(dirname "$0")/bench_common.sh"

BUILD=${BUILD:-build}
SIZES=${SIZES:-"100000 300000 1000000"}
PER_FOLDER=${PER_FOLDER:-5000}
RUNS=${RUNS:-3}
PRESET=${PRESET:-no-intro}
ZIPS=${ZIPS:-1}
generate="$BUILD/bench/varevor-generate-one-file-zips"
lists_dir="$(cd "$(dirname "$0")" && pwd)/data"

cli="$BUILD/app/varevor-cli"
[ -x "$cli" ] || { echo "missing $cli: build first (cmake --build $BUILD)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "missing /usr/bin/time: apt-get install time" >&2; exit 2; }
lists=("$lists_dir"/*.txt.gz)

if [ -n "${TREES:-}" ]; then
    mkdir -p "$TREES"
    trees=$(cd "$TREES" && pwd)
    keep=1
else
    trees=$(mktemp -d "${TMPDIR:-/tmp}/varevor-scale.XXXXXX")
    keep=0
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/varevor-scale-run.XXXXXX")
cleanup() {
    rm -rf "$work"
    [ "$keep" -eq 1 ] || rm -rf "$trees"
}
trap cleanup EXIT

# Prints `count` names of a list with ".zip": the list as it is, then again
# with " 2", " 3", ... after each title, as often as it takes, each name
# once.
names_of() {
    zcat "$1" | awk -v count="$2" '
        { names[n++] = $0 }
        END {
            for (round = 1; made < count; ++round) {
                for (i = 0; i < n && made < count; ++i) {
                    name = names[i]
                    if (round > 1) {
                        cut = match(name, / [([]/)
                        name = cut ? substr(name, 1, cut - 1) " " round substr(name, cut) : name " " round
                    }
                    if (name in seen) continue
                    seen[name] = 1
                    print name ".zip"
                    ++made
                }
            }
        }'
}

# Makes a tree of `files` files in folders of PER_FOLDER, one list and copy
# each: real one-file zips (ZIPS=1, the names of every list, each zip holding
# a dump of 64 bytes named as the zip is), or empty files (ZIPS=0), which the
# presets' scans find to be no zips; a tree already there with a stamp of
# its size is reused.
make_tree() {
    local root=$1 files=$2
    [ -f "$root.made" ] && [ "$(cat "$root.made")" = "$files $ZIPS" ] && return
    rm -rf "$root" "$root.made"
    mkdir -p "$root"
    local folders=$(((files + PER_FOLDER - 1) / PER_FOLDER)) left=$files
    for ((i = 0; i < folders; ++i)); do
        local list=${lists[$((i % ${#lists[@]}))]}
        local folder
        folder="$root/$(basename "$list" .txt.gz) $((i / ${#lists[@]} + 1))"
        local here=$((left < PER_FOLDER ? left : PER_FOLDER))
        if [ "$ZIPS" = 1 ]; then
            "$generate" --out "$folder" --zips "$here" --bytes 64 > /dev/null
        else
            mkdir "$folder"
            names_of "$list" "$here" | (cd "$folder" && xargs -d '\n' touch --)
        fi
        left=$((left - here))
    done
    echo "$files $ZIPS" > "$root.made"
}

# The median of RUNS timings of a command, in seconds.
median_of() {
    for _ in $(seq "$RUNS"); do command_ns quietly "$@"; done | summary | cut -d ' ' -f 1
}

printf '%-10s %8s %9s %9s %7s %10s %9s\n' files folders find varevor ratio "peak MiB" bytes/file
for size in $SIZES; do
    root="$trees/tree-$size"
    make_tree "$root" "$size"
    found=$(find "$root" -type f | wc -l)
    folders=$(find "$root" -mindepth 1 -type d | wc -l)
    mkdir -p "$work/data" "$work/dst"
    run=("$cli" sort -n --preset "$PRESET" --recursive --data-dir "$work/data" --source "$root"
        --destination "$work/dst")
    # Warm the cache once so both sides walk the same cached directories.
    "${run[@]}" > /dev/null 2>&1
    find_s=$(median_of find "$root" -type f)
    run_s=$(median_of "${run[@]}")
    /usr/bin/time -f '%M' -o "$work/peak" "${run[@]}" > /dev/null 2>&1
    peak_kib=$(tail -n 1 "$work/peak")
    scored=$(grep -c '|' "$work/data/results.txt" || true)
    [ "$scored" -ge "$found" ] || echo "warning: results.txt has $scored lines for $found files" >&2
    printf '%-10s %8s %9s %9s %7s %10s %9s\n' "$found" "$folders" "$find_s" "$run_s" \
        "$(ratio "$run_s" "$find_s")" "$(awk -v k="$peak_kib" 'BEGIN {printf "%.1f", k / 1024}')" \
        "$(awk -v k="$peak_kib" -v n="$found" 'BEGIN {printf "%.0f", k * 1024 / n}')"
done
echo "preset: $PRESET; machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), load $(load)"
