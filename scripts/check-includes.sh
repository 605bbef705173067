#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when an include of the program's code points up the layers:
#
#   engine < base < settings < run < app
#
# and, inside app/, the Options panel's rules and live results (app/panels,
# no Qt) below the front ends that show them (gui/, cli/, ui/),
#
# and, inside run/, up the rooms of the run, in the order the run goes:
#
#   shared < archive < catalog < scan < art < select < copy < report < the driver
#
# "shared" is what every stage reaches from run/'s top: the value types
# (run_values.h), the run's context and UI services, the cancel token, the
# progress panel's helpers, the worker threads and the text formatting
# (and the directory listing and UTF-8 check until they move to base/).
# The driver is the rest of run/'s top. Tests, benchmarks and fuzzers may
# include anything; they are not checked.
#
#   scripts/check-includes.sh          check the tree the script is in
#   scripts/check-includes.sh ROOT     check the tree at ROOT
#
# Prints each include that points up as "file:line: includes X (layer a
# below layer b)" and exits 1 when there is one.
set -eu

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

files=$(find engine base settings run app -type f \( -name '*.h' -o -name '*.cpp' \) \
    2>/dev/null | sort)
[ -n "$files" ] || { echo "check-includes: no sources under $root" >&2; exit 2; }

# shellcheck disable=SC2086
awk '
function layer(path) {
    if (path ~ /^engine\//) return 10
    if (path ~ /^base\//) return 20
    if (path ~ /^settings\//) return 30
    if (path ~ /^run\/archive\//) return 41
    if (path ~ /^run\/catalog\//) return 41.5
    if (path ~ /^run\/scan\//) return 42
    if (path ~ /^run\/art\//) return 43
    if (path ~ /^run\/select\//) return 44
    if (path ~ /^run\/copy\//) return 45
    if (path ~ /^run\/report\//) return 46
    if (path ~ /^run\/(run_values|run_context|user_interface|cancel_token|progress|worker_threads|text_format|escape_text|leftover_copies|directory_listing|utf8_text)\.(h|cpp)$/) return 40
    if (path ~ /^run\/[^\/]+$/) return 47
    if (path ~ /^app\/panels\//) return 48
    if (path ~ /^app\//) return 50
    return -1
}
function name(rank) {
    if (rank == 10) return "engine"
    if (rank == 20) return "base"
    if (rank == 30) return "settings"
    if (rank == 40) return "run (shared)"
    if (rank == 41) return "run/archive"
    if (rank == 41.5) return "run/catalog"
    if (rank == 42) return "run/scan"
    if (rank == 43) return "run/art"
    if (rank == 44) return "run/select"
    if (rank == 45) return "run/copy"
    if (rank == 46) return "run/report"
    if (rank == 47) return "run (driver)"
    if (rank == 48) return "app/panels"
    return "app"
}
FNR == 1 { own = layer(FILENAME) }
/^[ \t]*#[ \t]*include[ \t]*"/ {
    target = $0
    sub(/^[^"]*"/, "", target)
    sub(/".*$/, "", target)
    theirs = layer(target)
    if (theirs > own) {
        printf "%s:%d: includes %s (%s below %s)\n", FILENAME, FNR, target, name(own), name(theirs)
        bad = 1
    }
}
END { exit bad }
' $files
