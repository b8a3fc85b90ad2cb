#!/usr/bin/env bash
# Installs, builds and runs every test; then builds the layers that need no window with
# AddressSanitizer + UndefinedBehaviorSanitizer and runs their tests again; then builds the fuzz
# targets with clang, replays their corpora and fuzzes each one for a short while.
# A skipped test fails the run: on a machine set up by install-deps.sh every test can run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen
# The embedded engine keeps its locks in one folder for the whole machine; a program killed at the
# wrong moment there leaves a lock held that hangs every later program. The tests get their own.
export FIREBIRD_LOCK=${FIREBIRD_LOCK:-$root/build/firebird-lock}
mkdir -p "$FIREBIRD_LOCK"

# ctest_all BUILD_DIR [ctest options...]: runs the tests, then fails when any was skipped.
ctest_all() {
    local build=$1
    shift
    local log="$build/Testing/ctest-output.txt"
    mkdir -p "$build/Testing"
    ctest --test-dir "$build" --output-on-failure -j 2 "$@" 2>&1 | tee "$log"
    local skipped
    skipped=$(grep -E '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log" || true)
    if [ -n "$skipped" ]; then
        echo "test: these tests were skipped, which counts as a failure:" >&2
        echo "$skipped" >&2
        # Why, as the tests said it (their whole output is in Testing/Temporary/LastTest.log).
        grep -h -A1 -E ': Skipped$|: HL7 checkers skipped$' "$build/Testing/Temporary/LastTest.log" >&2 || true
        return 1
    fi
}

bash "$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest_all "$root/build"

if [ "${TV_SKIP_SANITIZE:-0}" != 1 ]; then
    bash "$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DTV_SANITIZE=ON \
        -DTV_GUI=OFF -DTV_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest_all "$root/build-asan" -L core
fi

if [ "${TV_SKIP_FUZZ:-0}" != 1 ]; then
    TV_BUILD_TARGET=fuzz_all bash "$root/scripts/build.sh" "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DTV_FUZZ=ON -DTV_TESTS=OFF -DTV_GUI=OFF \
        -DTV_BENCH=OFF
    ctest_all "$root/build-fuzz" -L fuzz
fi
