#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures runs over merged GoodTools collections built from the real name
# lists of bench/data (one archive per game holding every dump of it), in
# each format of FORMATS, against the machine's floor, and prints the
# median, minimum and maximum of RUNS runs: the dry run that takes the
# archives apart against "bsdtar -tf" of every archive, and the extraction
# of the chosen dumps (a real run into an empty destination) against "7z e"
# of the same members (and cp of the archives a run takes whole, those
# holding one dump). Beside the dry run, the scan alone (its listing of
# every archive, in a process of its own) and "7z l" of every archive are
# shown. A part this varevor-cli cannot do yet, or a tool that is missing,
# is said, not measured, and makes the script end with status 1.
#
# Environment: BUILD (build directory, default build), RUNS (5), ARCHIVES
# (2000), MEMBERS (10000), FORMATS ("7z zip"), SEED (1), TMPDIR.
set -euo pipefail
. "$(dirname "$0")/bench_common.sh"

BUILD=${BUILD:-build}
RUNS=${RUNS:-5}
ARCHIVES=${ARCHIVES:-2000}
MEMBERS=${MEMBERS:-10000}
FORMATS=${FORMATS:-7z zip}
SEED=${SEED:-1}

cli="$BUILD/app/varevor-cli"
generate="$BUILD/bench/varevor-generate-archives"
scan_bench="$BUILD/bench/varevor-archive-scan-bench"
for tool in "$cli" "$generate"; do
    [ -x "$tool" ] || { echo "missing $tool: build first (cmake --build $BUILD)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/varevor-archive-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=()
fail() { failures+=("$1"); }
load_before=$(load)

row() { printf '%-60s %9s %9s %9s\n' "$1" "$2" "$3" "$4"; }
rows=()
add_row() { rows+=("$(row "$@")"); }
# One text member of every line of a JSON report (one candidate a line), ""
# where it is null; a line without it gives nothing. The names here hold no
# escapes but \" and \\.
json_column() {
    sed -e "s/\"$1\": null/\"$1\": \"\"/" "$2" |
        sed -n "s/.*\"$1\": \"\(\([^\"\\\\]\|\\\\.\)*\)\".*/\1/p" | sed 's/\\\(["\\]\)/\1/g'
}

bsdtar=$(command -v bsdtar || true)
[ -n "$bsdtar" ] ||
    fail "listing: bsdtar is not installed (Debian libarchive-tools), so the dry run is not compared with bsdtar -tf"
sevenzip=$(command -v 7z || command -v 7zz || command -v 7za || true)
[ -n "$sevenzip" ] ||
    fail "extraction: no 7z, 7zz or 7za is installed (Debian 7zip or p7zip-full), so the extraction is not compared with 7z e"
# Every run takes the archives apart, by the option where this varevor-cli
# has it (varevor.toml says so as well).
archive_args=()
if "$cli" sort --help 2>&1 | grep -q -- '--archives'; then
    archive_args=(--archives merged)
else
    fail "listing: this varevor-cli has no 'sort --archives' yet; a run takes merged archives apart only as varevor.toml says"
fi
dry_args=(--dry-run "${archive_args[@]}")

for format in $FORMATS; do
    set_dir="$work/$format"
    "$generate" --out "$set_dir" --format "$format" --archives "$ARCHIVES" --members "$MEMBERS" \
        --seed "$SEED" | tee "$work/$format.txt"
    source="$set_dir/source"
    data="$set_dir/data"
    candidates=$(candidates_of "$work/$format.txt")
    find "$source" -maxdepth 1 -type f -name "*.$format" -print0 > "$work/archives"
    archives=$(tr -cd '\0' < "$work/archives" | wc -c)
    mkdir "$work/dst"

    # --- The dry run that takes every archive apart, against bsdtar -tf. ---
    listing=no
    if ! "$cli" sort --data-dir "$data" --destination "$work/dst" "${dry_args[@]}" \
        --json "$work/dry.json" > "$work/dry.txt" 2>&1; then
        fail "$format listing: varevor-cli sort --dry-run failed: $(tail -n 1 "$work/dry.txt")"
    elif [ "$(scored_of "$work/dry.txt")" != "$candidates" ]; then
        fail "$format listing: the dry run scored $(scored_of "$work/dry.txt") files where the $archives archives hold $candidates candidates: this varevor-cli does not take merged archives apart yet, so its time is not the listing's"
    else
        listing=yes
    fi
    # The scan alone, in a process of its own: what the dry run spends on
    # finding its candidates, while varevor-cli cannot take archives apart.
    scanning=no
    if [ -x "$scan_bench" ]; then
        if ! "$scan_bench" --data-dir "$data" > "$work/scan.txt" 2>&1; then
            fail "$format scan: varevor-archive-scan-bench failed: $(tail -n 1 "$work/scan.txt")"
        elif [ "$(sed -n 's/^\([0-9]*\) candidates.*/\1/p' "$work/scan.txt")" != "$candidates" ]; then
            fail "$format scan: it found $(head -n 1 "$work/scan.txt") where the archives hold $candidates candidates"
        else
            scanning=yes
        fi
    fi
    bsdtar_ns=()
    list7_ns=()
    dry_ns=()
    scan_ns=()
    # Each command is taken in turn, so that a change of the machine's load
    # falls on every side alike.
    for _ in $(seq "$RUNS"); do
        if [ -n "$bsdtar" ]; then
            bsdtar_ns+=("$(command_ns quietly xargs -0 -n 1 -a "$work/archives" "$bsdtar" -tf)")
        fi
        if [ -n "$sevenzip" ]; then
            list7_ns+=("$(command_ns quietly xargs -0 -n 1 -a "$work/archives" "$sevenzip" l)")
        fi
        if [ "$listing" = yes ]; then
            dry_ns+=("$(command_ns quietly "$cli" sort --data-dir "$data" --destination "$work/dst" "${dry_args[@]}")")
        fi
        if [ "$scanning" = yes ]; then
            scan_ns+=("$(command_ns quietly "$scan_bench" --data-dir "$data")")
        fi
    done
    add_row "$format: $archives archives holding $candidates dumps" "" "" ""
    if [ "$listing" = yes ]; then
        read -r dry_med dry_min dry_max <<< "$(printf '%s\n' "${dry_ns[@]}" | summary)"
        add_row "  sort --dry-run" "$dry_med" "$dry_min" "$dry_max"
    fi
    if [ "$scanning" = yes ]; then
        read -r scan_med scan_min scan_max <<< "$(printf '%s\n' "${scan_ns[@]}" | summary)"
        add_row "  the scan alone (varevor-archive-scan-bench)" "$scan_med" "$scan_min" "$scan_max"
    fi
    if [ -n "$bsdtar" ]; then
        read -r tar_med tar_min tar_max <<< "$(printf '%s\n' "${bsdtar_ns[@]}" | summary)"
        add_row "  bsdtar -tf of every archive" "$tar_med" "$tar_min" "$tar_max"
        [ "$listing" = yes ] &&
            add_row "  dry run / bsdtar -tf (target at most 1.3x)" "$(ratio "$dry_med" "$tar_med")" "" ""
        [ "$scanning" = yes ] &&
            add_row "  scan alone / bsdtar -tf" "$(ratio "$scan_med" "$tar_med")" "" ""
    fi
    if [ -n "$sevenzip" ]; then
        seven=$(basename "$sevenzip")
        read -r l7_med l7_min l7_max <<< "$(printf '%s\n' "${list7_ns[@]}" | summary)"
        add_row "  $seven l of every archive (for comparison)" "$l7_med" "$l7_min" "$l7_max"
        [ "$listing" = yes ] && add_row "  dry run / $seven l" "$(ratio "$dry_med" "$l7_med")" "" ""
        [ "$scanning" = yes ] && add_row "  scan alone / $seven l" "$(ratio "$scan_med" "$l7_med")" "" ""
    fi

    # --- The extraction of the chosen dumps, against 7z e of the same. ---
    # The winners from the dry run's JSON report: for a member, its archive
    # and its name; for an archive taken whole (it holds one dump), the
    # archive alone. The collection is flat, so an archive is a name of the
    # source directory.
    extraction=no
    if [ "$listing" != yes ]; then
        fail "$format extraction: not measured, as the dry run did not take the archives apart"
    elif ! grep -q '"archive": ' "$work/dry.json" || ! grep -q '"member": ' "$work/dry.json"; then
        fail "$format extraction: the JSON report has no \"archive\" and \"member\" fields yet, so the chosen members cannot be named to 7z e"
    elif [ -z "$sevenzip" ]; then
        :
    else
        grep '"result": "will_copy"' "$work/dry.json" > "$work/winners.json" || true
        json_column archive "$work/winners.json" > "$work/archive.col"
        json_column member "$work/winners.json" > "$work/member.col"
        json_column name "$work/winners.json" > "$work/name.col"
        paste "$work/archive.col" "$work/member.col" | awk -F '\t' '$2 != ""' > "$work/members.tsv"
        paste "$work/member.col" "$work/name.col" | awk -F '\t' '$1 == "" {print $2}' > "$work/whole"
        winners=$(wc -l < "$work/winners.json")
        extracted=$(wc -l < "$work/members.tsv")
        whole=$(wc -l < "$work/whole")
        # One 7z e per archive with every chosen member of it (as a run
        # reads each archive once), and one cp of the archives taken whole;
        # written out as a script, so the time is the tools' own.
        {
            echo 'cd "$1" || exit 1'
            sort -t "$(printf '\t')" -k 1,1 -s "$work/members.tsv" | awk -F '\t' '
                $1 != last { if (NR > 1) printf "\n"; printf "%s", $1; last = $1 }
                { printf "\t%s", $2 } END { if (NR > 0) printf "\n" }' |
                while IFS=$'\t' read -r -a fields; do
                    printf '%q e -spd -y -o"$2" -- %q' "$sevenzip" "${fields[0]}"
                    printf ' %q' "${fields[@]:1}"
                    printf ' > /dev/null || exit 1\n'
                done
            if [ "$whole" -gt 0 ]; then
                printf 'cp -t "$2" --'
                while IFS= read -r name; do printf ' %q' "$name"; done < "$work/whole"
                printf '\n'
            fi
        } > "$work/extract.sh"
        extraction=yes
        if [ "$(wc -l < "$work/archive.col")" -ne "$winners" ] ||
            [ "$(wc -l < "$work/member.col")" -ne "$winners" ]; then
            fail "$format extraction: not every chosen candidate of the JSON report has an \"archive\" and a \"member\" field"
            extraction=no
        elif [ "$winners" -eq 0 ] || [ "$extracted" -eq 0 ]; then
            fail "$format extraction: the dry run chose $winners candidates, $extracted of them members: nothing to extract"
            extraction=no
        fi
    fi
    if [ "$extraction" = yes ]; then
        # The time of the copy stage of one run, in nanoseconds, from
        # --timings; empty when the run names no such stage.
        stage_ns() {
            "$cli" sort --data-dir "$data" "$@" --timings 2>&1 > /dev/null |
                awk '/Copying files to destination/ {printf "%d", $2 * 1e9}'
        }
        copy_ns=()
        run_ns=()
        seven_ns=()
        for k in $(seq "$RUNS"); do
            fresh "$work/dst"
            copy_ns+=("$(stage_ns --destination "$work/dst" "${archive_args[@]}")")
            fresh "$work/dst"
            run_ns+=("$(command_ns quietly "$cli" sort --data-dir "$data" --destination "$work/dst" \
                "${archive_args[@]}")")
            fresh "$work/7dst"
            seven_ns+=("$(command_ns bash "$work/extract.sh" "$source" "$work/7dst")")
            # The first time: both destinations must hold the same files with
            # the same bytes, one per winner, or the times compare different
            # work.
            if [ "$k" -eq 1 ]; then
                held=$(find "$work/dst" -type f | wc -l)
                if [ "$held" -ne "$winners" ]; then
                    fail "$format extraction: the run put $held files in the destination for $winners winners ($extracted members, $whole archives taken whole)"
                    extraction=no
                elif ! diff -rq "$work/7dst" "$work/dst" > "$work/diff.txt" 2>&1; then
                    fail "$format extraction: the run's destination differs from $(basename "$sevenzip") e's: $(head -n 1 "$work/diff.txt")"
                    extraction=no
                fi
                [ "$extraction" = yes ] || break
            fi
        done
        rm -rf "$work/7dst"
    fi
    if [ "$extraction" = yes ]; then
        read -r run_med run_min run_max <<< "$(printf '%s\n' "${run_ns[@]}" | summary)"
        read -r seven_med seven_min seven_max <<< "$(printf '%s\n' "${seven_ns[@]}" | summary)"
        if [ -n "${copy_ns[0]:-}" ]; then
            read -r copy_med copy_min copy_max <<< "$(printf '%s\n' "${copy_ns[@]}" | summary)"
            add_row "  copy stage, $winners winners ($extracted members)" \
                "$copy_med" "$copy_min" "$copy_max"
        fi
        add_row "  whole sort run into an empty destination" "$run_med" "$run_min" "$run_max"
        add_row "  $(basename "$sevenzip") e of the same members, cp of $whole archives" \
            "$seven_med" "$seven_min" "$seven_max"
        if [ -n "${copy_ns[0]:-}" ]; then
            add_row "  copy stage / 7z e (target at most 1.3x)" "$(ratio "$copy_med" "$seven_med")" "" ""
        fi
        add_row "  whole run / 7z e" "$(ratio "$run_med" "$seven_med")" "" ""
    fi
    rm -rf "$work/dst" "$set_dir"
done

echo
echo "merged GoodTools sets: $ARCHIVES archives, $MEMBERS dumps, formats $FORMATS; $RUNS runs;" \
    "$(nproc) cores, load average $load_before at the start, $(load) at the end"
row "measurement (seconds)" median min max
printf '%s\n' "${rows[@]}"
if [ "${#failures[@]}" -gt 0 ]; then
    echo
    printf 'NOT MEASURED: %s\n' "${failures[@]}" >&2
    exit 1
fi
