#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Lists the functions of the program's code longer than LIMIT lines (80
# unless given), longest first, as "lines file:line name", from universal
# ctags' start and end of every function definition.
#
#   scripts/long-functions.sh [LIMIT] [FILE...]
#
# Without files: every .h and .cpp of engine/, base/, settings/, run/ and app/.
set -eu

limit=${1:-80}
[ $# -gt 0 ] && shift
cd "$(dirname "$0")/.."
command -v ctags >/dev/null || { echo "long-functions: needs universal ctags" >&2; exit 2; }
if [ $# -eq 0 ]; then
    set -- $(find engine base settings run app -type f \( -name '*.h' -o -name '*.cpp' \) \
        2>/dev/null | sort)
fi

ctags --kinds-c++=f --fields=+ne -o - "$@" 2>/dev/null |
awk -F'\t' -v limit="$limit" '{
    start = 0; end = 0
    for (i = 4; i <= NF; i++) {
        if ($i ~ /^line:/) start = substr($i, 6)
        if ($i ~ /^end:/) end = substr($i, 5)
    }
    if (end - start + 1 > limit) print end - start + 1, $2 ":" start, $1
}' | sort -rn
