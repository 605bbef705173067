#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes a screenshot of every window and dialog of the desktop program on a
# 1366x768 and a 1920x1080 screen, each without scaling and at 150%
# scaling, under the offscreen platform, by running the screen-fit suite with
# VAREVOR_SCREENSHOT_DIR set; the results panel is shot with a long report
# and with a thousand warnings, their list closed and open. The pictures go
# to OUT (default build/screenshots); nothing is committed.
#
# Environment: BUILD (build directory, default build), OUT.
set -euo pipefail

BUILD=${BUILD:-build}
OUT=${OUT:-$BUILD/screenshots}
suite="$BUILD/tests/gui/varevor_gui_fit_tests"
[ -x "$suite" ] || { echo "missing $suite: build first (cmake --build $BUILD)" >&2; exit 2; }

mkdir -p "$OUT"
for screen in 1366x768 1366x768@1.5 1920x1080 1920x1080@1.5; do
    VAREVOR_TEST_SCREEN="$screen" VAREVOR_SCREENSHOT_DIR="$(cd "$OUT" && pwd)" "$suite" --gtest_brief=1
done
ls "$OUT"
