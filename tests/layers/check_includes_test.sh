#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/check-includes.sh on a small tree of its own: includes down the
# layers and the rooms pass; two up the rooms (one of them to the next
# room), one from run/'s shared top into a room, one from settings into
# the run and one from the panels' rules into the desktop program each fail
# with file:line.
set -eu

checker=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

put() {  # put FILE LINE...
    mkdir -p "$tree/$(dirname "$1")"
    file=$1
    shift
    printf '%s\n' "$@" >"$tree/$file"
}

put engine/e.h '#pragma once'
put settings/s.h '#include "engine/e.h"'
put run/run_values.h '#include "engine/e.h"'
put run/archive/a.h '#include "run/run_values.h"'
put run/scan/s.cpp '#include "run/scan/s.h"' '#include "run/archive/a.h"' '#include "settings/s.h"'
put run/report/r.cpp '#include "run/scan/s.h"' '#include "run/progress.h"'
put run/run_driver.cpp '#include "run/report/r.h"'
put app/cli/main.cpp '#include "run/run_driver.h"'
put app/panels/p.cpp '#include "run/run_driver.h"'
put app/gui/g.cpp '#include "app/panels/p.h"'

if ! out=$(sh "$checker" "$tree"); then
    echo "includes down the layers were refused:"
    echo "$out"
    exit 1
fi

put run/archive/a.cpp '#include "run/archive/a.h"' '#include "run/copy/c.h"'
put run/run_context.h '#include "run/run_values.h"' '#include "run/scan/s.h"'
put settings/t.cpp '#include "run/run_values.h"'
put run/select/l.cpp '#include "run/scan/s.h"' '#include "run/copy/c.h"'
put app/panels/q.cpp '#include "app/panels/p.h"' '#include "app/gui/g.h"'

if out=$(sh "$checker" "$tree"); then
    echo "includes up the layers passed"
    exit 1
fi
status=0
for expected in run/archive/a.cpp:2 run/run_context.h:2 settings/t.cpp:1 run/select/l.cpp:2 \
    app/panels/q.cpp:2; do
    case $out in
        *"$expected: includes"*) ;;
        *) echo "not named: $expected"; status=1 ;;
    esac
done
[ "$(printf '%s\n' "$out" | wc -l)" -eq 5 ] || { echo "not just the five named:"; status=1; }
[ $status -eq 0 ] || echo "$out"
exit $status
