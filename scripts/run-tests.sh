#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs every test:
#   0. the format check (scripts/check-format.sh: clang-format 14);
#   1. the normal build and all suites (GUI suites under the offscreen platform);
#   2. the Debian package built from that build, checked with lintian,
#      installed, its programs run, and removed again (scripts/package-check.sh;
#      where varevor is already installed, the install step is skipped and
#      that installation is left alone);
#   3. the same suites built with AddressSanitizer and UndefinedBehaviorSanitizer;
#   4. a bounded run of every fuzz target (clang, libFuzzer).
# FUZZ_SECONDS bounds each fuzz target (default 60); VAREVOR_TEST_QUICK=1
# stops after step 1. At the end it checks that the user's home is as it
# was: every test runs with a home in its build tree (tests/CMakeLists.txt).
set -eu
cd "$(dirname "$0")/.."

# Every path below $HOME with its type, size and time of change; this tree,
# where it lies below HOME, is left out (the builds are made in it).
home_snapshot() {
    find "$HOME" -xdev -path "$PWD" -prune -o -printf '%p %y %s %T@\n' 2> /dev/null | LC_ALL=C sort
}
home_before=$(mktemp)
trap 'rm -f "$home_before"' EXIT
home_snapshot > "$home_before"
check_home() {
    if ! changes=$(home_snapshot | diff "$home_before" -); then
        printf 'The tests changed the home directory %s (< before, > after):\n%s\n' "$HOME" "$changes" >&2
        exit 1
    fi
    echo "== the home directory $HOME is as it was"
}

echo "== format check"
scripts/check-format.sh

echo "== normal build and tests"
cmake -S . -B build -G Ninja -DVAREVOR_WERROR=ON
cmake --build build
ctest --test-dir build --output-on-failure

if [ "${VAREVOR_TEST_QUICK:-0}" = 1 ]; then
    check_home
    exit 0
fi

echo "== Debian package"
scripts/package-check.sh build

echo "== sanitizer build and tests"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVAREVOR_SANITIZE=ON -DVAREVOR_WERROR=ON
cmake --build build-asan
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    ctest --test-dir build-asan --output-on-failure

echo "== bounded fuzz runs"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DVAREVOR_FUZZ=ON -DVAREVOR_BUILD_TESTS=OFF -DVAREVOR_BUILD_GUI=OFF -DVAREVOR_WERROR=ON
cmake --build build-fuzz --target varevor_settings_reader_fuzz varevor_selection_fuzz \
    varevor_sheet_reader_fuzz varevor_archive_listing_fuzz varevor_one_entry_zip_fuzz
seconds=${FUZZ_SECONDS:-60}
for target in settings_reader selection sheet_reader archive_listing one_entry_zip; do
    # libarchive's 7z reader sizes its tables from the counts a header claims
    # (calloc, never touched unless filled): only the resident size, still
    # limited, tells a real excess there.
    malloc_limit=0
    case $target in
        settings_reader) corpus=settings; max_len=16384 ;;
        selection) corpus=selection; max_len=65536 ;;
        sheet_reader) corpus=sheets; max_len=16384 ;;
        archive_listing) corpus=archive; max_len=65536; malloc_limit=16384 ;;
        one_entry_zip) corpus=one-file-zip; max_len=16384; malloc_limit=16384 ;;
    esac
    work="build-fuzz/corpus-$target"
    mkdir -p "$work"
    # A header may also claim a size no allocator can give (beyond the
    # sanitizer's 1 TiB): libarchive asks malloc for it and takes the NULL
    # as the error it is, so malloc answers NULL here as it does outside
    # the sanitizer; our own code allocates with new, which throws instead.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_may_return_null=1" \
        "build-fuzz/fuzz/varevor_${target}_fuzz" -max_total_time="$seconds" -max_len="$max_len" \
        -malloc_limit_mb="$malloc_limit" -print_final_stats=1 "$work" "fuzz/corpus/$corpus"
done
check_home
echo "== all tests passed"
