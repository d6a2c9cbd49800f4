#!/usr/bin/env bash
# The whole suite in the sanitizer tree: preset "sanitize" (g++, Debug, ASan + UBSan with
# float-cast-overflow, build-sanitize/), leaks of the system GL/X/D-Bus libraries suppressed
# (cmake/lsan.supp). Fails on any report. Extra arguments go to ctest (e.g. -R scenario).
#   scripts/sanitize_suite.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
if [ ! -f build-sanitize/CMakeCache.txt ]; then
  cmake --preset sanitize -DQUELLAR_BENCH=OFF >/dev/null
fi
cmake --build build-sanitize -j"$jobs"
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The long checks keep their ./test size here (the fuzzers have their own sanitizer tree).
export QUELLAR_GAME_KILLS=8
export LSAN_OPTIONS="suppressions=$root/cmake/lsan.supp:print_suppressions=0"
status=0
ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -E '^FuzzSmoke$' -LE gpu "$@" || status=1
# The windowed tests load the GL driver, which leaks from a module it has unloaded by exit (no name
# to suppress it by): they run with every check but the leak check.
ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -L gpu "$@" || status=1
exit "$status"
