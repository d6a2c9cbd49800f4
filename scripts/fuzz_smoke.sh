#!/usr/bin/env bash
# Builds the formula fuzzer with the "fuzz" preset (clang, ASan + UBSan, build/fuzz) and runs it on
# its committed corpus for a while; fails when the fuzzer finds a crash, a leak or undefined behaviour.
#   scripts/fuzz_smoke.sh [seconds]        default 60
# QUELLAR_FUZZ_BUILD_DIR=<dir> builds elsewhere with the same settings as the preset.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${QUELLAR_FUZZ_BUILD_DIR:-$root/build/fuzz}
cd "$root"

if [ "$build" = "$root/build/fuzz" ]; then
  cmake --preset fuzz >/dev/null
else
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQUELLAR_FUZZ=ON -DQUELLAR_SANITIZE=ON -DQUELLAR_TESTS=OFF -DQUELLAR_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target formula_fuzzer

# New inputs go to a scratch corpus in the build tree; the committed seeds are only read.
work="$build/fuzz/formula/run"
mkdir -p "$work/corpus" "$work/artifacts"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
"$build/fuzz/formula/formula_fuzzer" \
  -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 -timeout=30 \
  -dict="$root/fuzz/formula/formula.dict" -artifact_prefix="$work/artifacts/" \
  "$work/corpus" "$root/fuzz/formula/corpus"
