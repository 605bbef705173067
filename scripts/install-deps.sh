#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build, the tests, the desktop program, the
# package check and the benchmarks (rsync, bsdtar) need. Quick when everything is
# already there; runs as root without a prompt (or through sudo for another
# user).
set -eu

PACKAGES="build-essential cmake ninja-build pkg-config
libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev libtomlplusplus-dev
libarchive-dev libutf8proc-dev zlib1g-dev libsqlite3-dev
clang libclang-rt-14-dev clang-format
qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev fonts-dejavu-core
xvfb xauth
dpkg-dev fakeroot file lintian appstream desktop-file-utils scdoc man-db
rsync libarchive-tools"

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
missing=""
for package in $PACKAGES; do
    installed "$package" || missing="$missing $package"
done
# The 7-Zip program the archive tests make archives with: the package "7zip"
# where the release has it, else the older "p7zip-full"; either will do.
need_7zip=0
installed 7zip || installed p7zip-full || need_7zip=1
[ -z "$missing" ] && [ "$need_7zip" = 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
if [ "$need_7zip" = 1 ]; then
    if apt-cache policy 7zip | grep -q 'Candidate: [^(]'; then
        missing="$missing 7zip"
    else
        missing="$missing p7zip-full"
    fi
fi
echo "Installing:$missing"
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
