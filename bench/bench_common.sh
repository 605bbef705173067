# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers the benchmark scripts share: timing a command, the median, minimum
# and maximum of several timings, ratios, and the counts a run prints.
# Sourced, not run.

load() { cut -d ' ' -f 1-3 /proc/loadavg; }
now() { date +%s%N; }
# Reads nanoseconds, one per line; prints median, min and max in seconds.
summary() { sort -n | awk '{v[NR]=$1} END {printf "%.3f %.3f %.3f\n", v[int((NR+1)/2)]/1e9, v[1]/1e9, v[NR]/1e9}'; }
# The time of one command, in nanoseconds.
command_ns() {
    local start end
    start=$(now)
    "$@"
    end=$(now)
    echo $((end - start))
}
fresh() { rm -rf "$1" && mkdir "$1"; }
quietly() { "$@" > /dev/null 2>&1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2fx", a / b}'; }
# The candidates a generator run reports ("...; N candidates").
candidates_of() { sed -n 's/.*; \([0-9]*\) candidates$/\1/p' "$1"; }
# The files a run scored, from its closing summary.
scored_of() { awk '/Files scored:/ {print $3}' "$1"; }
