#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the licence identifier at the top of every source file of the project
# that lacks it; running it again changes nothing.
#
#   scripts/add-spdx.sh            every tracked source file
#   scripts/add-spdx.sh FILE...    only those files
#   scripts/add-spdx.sh --check    change nothing; list the files without the
#                                  line and fail when there are any
#
# C++ files get "// SPDX-License-Identifier: GPL-3.0-or-later" as their first
# line; CMake files, shell scripts and other files that take "#" comments get
# "# ..." (after the "#!" line of a script); XML files get "<!-- ... -->" after
# their XML declaration.
set -eu

ID="SPDX-License-Identifier: GPL-3.0-or-later"
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

check=0
if [ "${1:-}" = "--check" ]; then
    check=1
    shift
fi

# The comment style a file takes, or nothing for a file that gets no line.
style_of() {
    case $1 in
        *.cpp | *.h | *.h.in) echo cpp ;;
        *CMakeLists.txt | *.cmake | *.sh | *.bash-completion) echo hash ;;
        *.ui | *.xml | *.xml.in) echo xml ;;
        *)
            if [ -f "$1" ] && head -n 1 "$1" | grep -q '^#!'; then echo hash; fi
            ;;
    esac
}

has_line() {
    head -n 3 "$1" | grep -q "SPDX-License-Identifier:"
}

add_line() {
    file=$1
    style=$2
    tmp=$(mktemp "$file.XXXXXX")
    case $style in
        cpp)
            { echo "// $ID"; cat "$file"; } > "$tmp"
            ;;
        hash)
            awk -v line="# $ID" 'NR == 1 && /^#!/ { print; print line; next }
                                 NR == 1 { print line } { print }' "$file" > "$tmp"
            ;;
        xml)
            awk -v line="<!-- $ID -->" 'NR == 1 && /^<\?xml/ { print; print line; next }
                                        NR == 1 { print line } { print }' "$file" > "$tmp"
            ;;
    esac
    # A new file renamed over the old one, with its permissions: a shell
    # running this very script keeps reading the old one undisturbed.
    chmod --reference="$file" "$tmp"
    mv "$tmp" "$file"
}

list_files() {
    if [ "$#" -gt 0 ]; then
        printf '%s\n' "$@"
    elif git -C "$root" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
        git -C "$root" ls-files
    else
        find . -path ./.git -prune -o -path './build*' -prune -o -type f -print | sed 's|^\./||'
    fi
}

# The loop runs in a pipe's subshell; what it did comes back through a file.
report=$(mktemp)
trap 'rm -f "$report"' EXIT
list_files "$@" | while IFS= read -r file; do
    [ -f "$file" ] || continue
    style=$(style_of "$file")
    [ -n "$style" ] || continue
    has_line "$file" && continue
    if [ "$check" = 1 ]; then
        echo "no licence line: $file"
    else
        add_line "$file" "$style"
        echo "added: $file"
    fi
done > "$report"
cat "$report"
if [ "$check" = 1 ] && [ -s "$report" ]; then
    echo "Run scripts/add-spdx.sh to add the line." >&2
    exit 1
fi
