#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# a folder of its own (build-asan/, the benchmarks left out: they are not
# tests) and runs the whole suite there, windows included. Any report of
# either sanitizer fails the test that made it, except leaks in the system
# libraries named in lsan-suppressions.txt and Qt WebEngine's own mismatch
# of allocation and release sizes, which the program cannot mend.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${PLACEWISE_SANITIZED_BUILD_DIR:-build-asan}
PLACEWISE_BUILD_DIR=$build_dir bash scripts/setup.sh -DPLACEWISE_SANITIZE=ON -DPLACEWISE_BENCH=OFF
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
# The windows under test keep their record in a folder of the run's own,
# never in the user's.
data_home=$(mktemp -d)
trap 'rm -rf "$data_home"' EXIT
export XDG_DATA_HOME=$data_home
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=new_delete_type_mismatch=0
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0
ctest --test-dir "$build_dir" --output-on-failure --timeout 600
