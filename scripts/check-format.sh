#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a tracked C++ file is not formatted as .clang-format says, and
# names each file and line that differ. The check is pinned to one major
# version of clang-format, Debian's, since each version formats a little
# differently: with another one it stops and says which it needs.
#
#   scripts/check-format.sh        check
#   scripts/check-format.sh --fix  format the files in place
set -eu
cd "$(dirname "$0")/.."

PINNED_MAJOR=14
tool=""
for candidate in clang-format-$PINNED_MAJOR clang-format; do
    if command -v "$candidate" >/dev/null 2>&1; then
        major=$("$candidate" --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
        if [ "$major" = "$PINNED_MAJOR" ]; then
            tool=$candidate
            break
        fi
    fi
done
if [ -z "$tool" ]; then
    echo "check-format: needs clang-format $PINNED_MAJOR (Debian's package clang-format)" >&2
    exit 2
fi

files=$(git ls-files '*.h' '*.cpp')
if [ "${1:-}" = "--fix" ]; then
    echo "$files" | xargs "$tool" -i
    exit 0
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! echo "$files" | xargs "$tool" --dry-run --Werror 2>"$report"; then
    grep -E "^[^ ].*: (warning|error):" "$report" | cut -d: -f1,2 | sort -u >&2
    echo "check-format: the lines above are not formatted; scripts/check-format.sh --fix formats them" >&2
    exit 1
fi
echo "check-format: every C++ file is formatted"
