#!/usr/bin/env bash
# Builds the fuzz targets with the "fuzz" preset (clang, ASan + UBSan, build/fuzz) and runs each on
# its committed corpus for a while; fails when a fuzzer finds a crash, a leak, a hang or undefined
# behaviour (the input is kept under build/fuzz/fuzz/<target>/run/artifacts).
#   scripts/fuzz_smoke.sh [seconds per target] [target ...]     default 15, every target
#   scripts/fuzz_smoke.sh 600                                    the long run: 10 minutes each
# Targets: formula table scene dictionary settings config native replay (fuzz/<target>/).
# QUELLAR_FUZZ_BUILD_DIR=<dir> builds elsewhere with the same settings as the preset.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-15}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(formula table scene dictionary settings config native replay)
fi
build=${QUELLAR_FUZZ_BUILD_DIR:-$root/build/fuzz}
cd "$root"

if [ "$build" = "$root/build/fuzz" ]; then
  cmake --preset fuzz >/dev/null
else
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQUELLAR_FUZZ=ON -DQUELLAR_SANITIZE=ON -DQUELLAR_TESTS=OFF -DQUELLAR_BENCH=OFF >/dev/null
fi
binaries=()
for t in "${targets[@]}"; do binaries+=("${t}_fuzzer"); done
cmake --build "$build" -j4 --target "${binaries[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
for t in "${targets[@]}"; do
  # New inputs go to a scratch corpus in the build tree; the committed seeds are only read.
  work="$build/fuzz/$t/run"
  mkdir -p "$work/corpus" "$work/artifacts"
  dict=()
  if [ -f "$root/fuzz/$t/$t.dict" ]; then dict=(-dict="$root/fuzz/$t/$t.dict"); fi
  echo "== $t: ${seconds}s"
  "$build/fuzz/$t/${t}_fuzzer" \
    -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 -timeout=30 -max_len=65536 \
    "${dict[@]}" -artifact_prefix="$work/artifacts/" \
    "$work/corpus" "$root/fuzz/$t/corpus" 2>&1 | grep -v '^#[0-9]' || { echo "== $t: FAILED"; exit 1; }
done
