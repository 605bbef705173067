#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a configured build directory, checks its
# contents with lintian, validates its launcher and AppStream file, installs
# it, runs the installed programs and removes the package again. Runs as
# root without a prompt (or through sudo for another user).
#
#   scripts/package-check.sh [BUILD_DIR]     default: build
#
# lintian fails the check on errors; its warnings are listed.
#
# The check never harms the machine it runs on: where a varevor package is
# already known to dpkg (installed, or removed with its configuration kept),
# the install step is skipped and says why, so that the user's installation
# stays as it was; and where another package manager holds the dpkg lock,
# the check fails with a message instead of waiting or tripping over it.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

work=$(mktemp -d)
installed=0
cleanup() {
    status=$?
    if [ "$installed" = 1 ]; then
        echo "-- removing the package"
        DEBIAN_FRONTEND=noninteractive $SUDO dpkg --purge varevor > /dev/null || status=1
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "package check FAILED: $*" >&2
    exit 1
}

# The process that holds a lock on a file, from the kernel's table of locks
# (dpkg and apt take fcntl locks, which flock(1) cannot test); empty when
# the file is not locked.
lock_holder() {
    inode=$(stat -L -c %i "$1" 2> /dev/null) || return 0
    awk -v inode="$inode" \
        '$2 != "->" { split($6, id, ":"); if (id[3] == inode) { print $5; exit } }' /proc/locks
}

# Fails when another package manager is at work: installing now would fail
# with a dpkg lock error, or disturb it.
check_dpkg_lock_is_free() {
    for lock in /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock \
        /var/cache/apt/archives/lock; do
        pid=$(lock_holder "$lock")
        [ -n "$pid" ] || continue
        command=$(cat "/proc/$pid/comm" 2> /dev/null || echo "unknown")
        fail "another package manager holds the dpkg lock ($lock, process $pid, $command);" \
            "run the check again when it has finished"
    done
}

# How dpkg knows a varevor package before the check, or empty when it does
# not: an installation of the user's own that the check must leave alone.
varevor_before=$(dpkg-query -W -f='${Status}' varevor 2> /dev/null || true)
case $varevor_before in
    *not-installed) varevor_before="" ;;
esac

echo "-- building the package"
cmake --build "$build"
rm -rf "$build/package"
(cd "$build" && cpack -G DEB -B package > cpack.log 2>&1) || {
    cat "$build/cpack.log"
    fail "cpack"
}
deb=$(ls "$build"/package/varevor_*.deb)
version=$(dpkg-deb -f "$deb" Version)
echo "$deb: version $version"
dpkg-deb -f "$deb" Package Version Architecture Section Maintainer Depends
dpkg-deb -c "$deb" | awk '{ print $1, $6 }'

echo "-- contents"
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for path in ./usr/bin/varevor ./usr/bin/varevor-cli \
    ./usr/share/applications/varevor.desktop \
    ./usr/share/icons/hicolor/scalable/apps/varevor.svg \
    ./usr/share/metainfo/org.varevor.varevor.metainfo.xml \
    ./usr/share/man/man1/varevor.1.gz ./usr/share/man/man1/varevor-cli.1.gz \
    ./usr/share/bash-completion/completions/varevor-cli \
    ./usr/share/doc/varevor/copyright ./usr/share/doc/varevor/changelog.gz \
    ./usr/share/doc/varevor/manual.md ./usr/share/doc/varevor/reports.md; do
    printf '%s\n' "$contents" | grep -qx "$path" || fail "the package lacks $path"
done
dpkg-deb -f "$deb" Depends | grep -q libqt6svg6 || fail "the package does not depend on libqt6svg6"
# The manual pages render without errors.
mkdir -p "$work/deb"
dpkg-deb -x "$deb" "$work/deb"
for page in varevor varevor-cli; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l \
        "$work/deb/usr/share/man/man1/$page.1.gz" 2>&1 > "$work/$page.txt") || fail "man $page"
    [ -z "$warnings" ] || fail "man $page: $warnings"
    grep -q "XDG_CONFIG_HOME" "$work/$page.txt" || fail "man $page does not name XDG_CONFIG_HOME"
done
# The manual pages name every option the programs print in their help.
help_options() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
names_option() {
    zcat "$work/deb/usr/share/man/man1/$1.1.gz" | grep -qE -- "(^|[^a-z-])$2([^a-z-]|\$)"
}
for option in $("$build/app/varevor-cli" --help-all | help_options); do
    names_option varevor-cli "$option" || fail "man varevor-cli does not name $option"
done
for option in $(QT_QPA_PLATFORM=offscreen "$build/app/gui/varevor" --help 2> /dev/null | help_options); do
    names_option varevor "$option" || fail "man varevor does not name $option"
done
# The manual the Help menu opens is the source tree's.
for doc in manual.md reports.md; do
    cmp -s "docs/$doc" "$work/deb/usr/share/doc/varevor/$doc" ||
        fail "the package's $doc is not docs/$doc"
done

echo "-- launcher and metadata"
desktop-file-validate "$work/deb/usr/share/applications/varevor.desktop" ||
    fail "desktop-file-validate"
appstreamcli validate --no-net "$work/deb/usr/share/metainfo/org.varevor.varevor.metainfo.xml" ||
    fail "appstreamcli validate"
grep -qx "Icon=varevor" "$work/deb/usr/share/applications/varevor.desktop" ||
    fail "the launcher names another icon"
bash -n "$work/deb/usr/share/bash-completion/completions/varevor-cli" || fail "the bash completion"

echo "-- lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" \
    > "$work/lintian.txt" 2>&1 || {
    cat "$work/lintian.txt"
    fail "lintian found errors"
}
grep -v "running with root privileges" "$work/lintian.txt" || echo "(no warnings)"

echo "-- installing"
if [ -n "$varevor_before" ]; then
    installed_version=$(dpkg-query -W -f='${Version}' varevor 2> /dev/null || true)
    echo "skipped: a varevor package ($installed_version, $varevor_before) was on this machine"
    echo "before the check; installing this one and removing it afterwards would replace"
    echo "that installation and then remove it. The package's contents, manual pages,"
    echo "launcher, metadata and lintian were checked; the installed programs were not run."
    echo "-- package check passed (install step skipped)"
    exit 0
fi
check_dpkg_lock_is_free
installed=1
if ! DEBIAN_FRONTEND=noninteractive $SUDO dpkg -i "$deb"; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get -f install -y -qq --no-install-recommends
fi
[ "$(dpkg-query -W -f='${Status}' varevor)" = "install ok installed" ] ||
    fail "the package did not install"

echo "-- the installed programs"
[ "$(/usr/bin/varevor-cli --version)" = "varevor-cli $version" ] || fail "varevor-cli --version"
[ "$(QT_QPA_PLATFORM=offscreen /usr/bin/varevor --version 2> /dev/null)" = "varevor $version" ] ||
    fail "varevor --version"

# A dry run on a small collection: the installed command line keeps its
# files in the user's configuration directory, never beside itself.
mkdir -p "$work/source" "$work/config" "$work/home"
for name in "Pac Game (J).zip" "Pac Game (U) [!].zip" "Pac Game (U) [b1].zip" "Other Game (E).zip"; do
    echo "$name" > "$work/source/$name"
done
XDG_CONFIG_HOME="$work/config" HOME="$work/home" \
    /usr/bin/varevor-cli sort --source "$work/source" --dry-run --report > "$work/report.txt" ||
    fail "the installed varevor-cli dry run"
for file in varevor.log results.txt; do
    [ -s "$work/config/varevor/$file" ] || fail "the dry run left no $file in \$XDG_CONFIG_HOME/varevor"
    [ ! -e "/usr/bin/$file" ] || fail "the dry run wrote /usr/bin/$file"
done
grep -q "WILL COPY.*Pac Game (U) \[!\]\.zip" "$work/config/varevor/results.txt" ||
    fail "the dry run did not choose Pac Game (U) [!].zip"
[ "$(ls "$work/source" | wc -l)" = 4 ] || fail "the dry run changed the source directory"
XDG_CONFIG_HOME="$work/config" /usr/bin/varevor-cli settings show | grep -qxE \
    "Data directory: +$work/config/varevor" || fail "settings show names another data directory"
XDG_CONFIG_HOME="$work/config" /usr/bin/varevor-cli settings show --preset goodtools > /dev/null ||
    fail "the installed varevor-cli does not find its presets"

echo "-- installed launcher"
cmp -s /usr/share/applications/varevor.desktop "$work/deb/usr/share/applications/varevor.desktop" ||
    fail "the installed launcher is not the package's"

echo "-- package check passed"
