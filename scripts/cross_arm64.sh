#!/usr/bin/env bash
# Builds the game and its tests for 64-bit ARM with Debian's cross toolchain, runs the headless test
# suite under qemu-user, and plays the same seeded bot session natively and on arm64 to compare
# what both print. Slow (the cross build alone takes a while on two cores): not part of ./test.
#   scripts/cross_arm64.sh            install what is missing, build, test, compare
#   scripts/cross_arm64.sh --no-tests build and compare the bot sessions only
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
run_tests=1
[ "${1:-}" = "--no-tests" ] && run_tests=0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
pkgs=(crossbuild-essential-arm64 qemu-user
      libsdl2-dev:arm64 libsdl2-ttf-dev:arm64 libsdl2-image-dev:arm64 libsdl2-mixer-dev:arm64
      libjack-jackd2-dev:arm64 libbullet-dev:arm64 libpugixml-dev:arm64 libimgui-dev:arm64 libstb-dev:arm64
      libgtest-dev:arm64 libgmock-dev:arm64)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing for the arm64 build: ${missing[*]}" >&2
  dpkg --print-foreign-architectures | grep -qx arm64 || "${sudo_cmd[@]}" dpkg --add-architecture arm64
  "${sudo_cmd[@]}" apt-get update -qq
  # libjack-jackd2-dev is named so that apt does not pick the jack1 headers SDL_mixer's fluidsynth
  # would otherwise ask for, which conflict with the host's.
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

"$root/scripts/build.sh" >/dev/null   # the native build to compare against

if [ ! -f build-arm64/CMakeCache.txt ]; then
  # No JNI bridge test (it would need an arm64 JVM under the emulator) and no benchmarks.
  cmake -S . -B build-arm64 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/aarch64-linux-gnu.cmake" \
        -DQUELLAR_BENCH=OFF -DQUELLAR_JNI=OFF >/dev/null
fi
cmake --build build-arm64 -j"$(nproc)"
file build-arm64/quellar | sed 's/,.*BuildID.*//'

export SDL_AUDIODRIVER=dummy
if [ "$run_tests" -eq 1 ]; then
  # Left out: the window screenshot tests (they need a display and the arm64 side's GPU driver) and the
  # kill tests of the settings store and the game, which start a second arm64 program themselves:
  # without binfmt_misc the kernel can not run it, only qemu can.
  ctest --test-dir build-arm64 -LE "gpu|fuzz" -E "SettingCrashSafety|SettingGameKill" -j"$(nproc)" --timeout 900 \
        --output-on-failure
fi

# One seeded bot session on both: the printed lines must be the same.
session=(--headless --autoplay --runs 3 --seed 11)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
build/quellar "${session[@]}" --save-dir "$tmp/native" >"$tmp/native.txt" 2>&1
qemu-aarch64 build-arm64/quellar "${session[@]}" --save-dir "$tmp/arm64" >"$tmp/arm64.txt" 2>&1
if diff -u "$tmp/native.txt" "$tmp/arm64.txt"; then
  echo "The bot session prints the same $(wc -l <"$tmp/native.txt") lines on x86_64 and arm64."
else
  echo "The bot session differs between x86_64 and arm64 (diff above)." >&2
  # Where the runs part: the first physics step whose bodies differ (positions and velocities, hex).
  QUELLAR_PHYSICS_TRACE="$tmp/native.trace" build/quellar "${session[@]}" --save-dir "$tmp/native2" >/dev/null 2>&1 || true
  QUELLAR_PHYSICS_TRACE="$tmp/arm64.trace" qemu-aarch64 build-arm64/quellar "${session[@]}" --save-dir "$tmp/arm642" \
    >/dev/null 2>&1 || true
  first=$(cmp "$tmp/native.trace" "$tmp/arm64.trace" 2>/dev/null | sed -n 's/.* line \([0-9]*\).*/\1/p')
  if [ -n "$first" ]; then
    echo "First physics step that differs (step, body, position, velocity, angular velocity):" >&2
    echo "  x86_64: $(sed -n "${first}p" "$tmp/native.trace")" >&2
    echo "  arm64:  $(sed -n "${first}p" "$tmp/arm64.trace")" >&2
  fi
  exit 1
fi
