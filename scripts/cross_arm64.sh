#!/usr/bin/env bash
# Builds the game and its tests for 64-bit ARM with Debian's cross toolchain, runs the headless test
# suite under qemu-user, and plays the same seeded bot session natively and on arm64 to compare
# what both print. Slow (the cross build alone takes a while on two cores): not part of ./test.
#   scripts/cross_arm64.sh              install what is missing, build, test, compare
#   scripts/cross_arm64.sh --no-tests   build and compare the bot sessions only
#   scripts/cross_arm64.sh --bit-exact  build Bullet from its Debian source for both sides (no FMA
#                                       contraction, no SIMD) in build-exact/ and build-arm64-exact/,
#                                       compare seeds 3, 7 and 11, and play a replay recorded on
#                                       x86_64 back on arm64
# JOBS (default 4) is how many compile jobs each build runs. BULLET_SOURCE_DIR (default: bullet-src
# beside the checkout) is where --bit-exact keeps Bullet's source; it is fetched when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
run_tests=1
bit_exact=0
for arg in "$@"; do
  case "$arg" in
    --no-tests) run_tests=0 ;;
    --bit-exact) bit_exact=1 ;;
    *) echo "Unknown option '$arg' (see the top of $0)" >&2; exit 2 ;;
  esac
done
jobs=${JOBS:-4}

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

# Bullet's own source, the version the system library has, for the bit-exact builds. apt-get source
# needs a deb-src line; one for Debian's main archive is added when there is none.
bullet_cmake=()
native_dir=build
arm64_dir=build-arm64
if [ "$bit_exact" -eq 1 ]; then
  bullet_parent=${BULLET_SOURCE_DIR:-$(dirname "$root")/bullet-src}
  bullet_version=$(dpkg-query -W -f='${Version}' "libbullet-dev:$(dpkg --print-architecture)")
  mkdir -p "$bullet_parent"
  bullet_tree=$(find "$bullet_parent" -maxdepth 3 -name btBulletDynamicsCommon.h -path '*/src/*' \
                | head -n1 | sed 's|/src/btBulletDynamicsCommon.h$||')
  if [ -z "$bullet_tree" ]; then
    if ! grep -rqsE '^(Types: *deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
      codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
      echo "Adding a deb-src line for $codename (apt-get source needs one)" >&2
      printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$codename" "$codename" | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
      "${sudo_cmd[@]}" apt-get update -qq
    fi
    command -v dpkg-source >/dev/null || DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq dpkg-dev
    (cd "$bullet_parent" && apt-get source -qq "bullet=$bullet_version")
    bullet_tree=$(find "$bullet_parent" -maxdepth 3 -name btBulletDynamicsCommon.h -path '*/src/*' | head -n1 \
                  | sed 's|/src/btBulletDynamicsCommon.h$||')
    if [ -z "$bullet_tree" ]; then
      echo "apt-get source bullet=$bullet_version left no Bullet source tree in $bullet_parent" >&2
      exit 1
    fi
  fi
  echo "Bullet from source: $bullet_tree (system library $bullet_version)"
  bullet_cmake=(-DQUELLAR_BULLET_SOURCE="$bullet_tree")
  native_dir=build-exact
  arm64_dir=build-arm64-exact
fi

# The native build to compare against.
"$root/scripts/deps.sh"
if [ ! -f "$native_dir/CMakeCache.txt" ]; then
  cmake --preset release -B "$native_dir" "${bullet_cmake[@]}" >/dev/null
fi
cmake --build "$native_dir" -j"$jobs" >/dev/null

if [ ! -f "$arm64_dir/CMakeCache.txt" ]; then
  # No JNI bridge test (it would need an arm64 JVM under the emulator) and no benchmarks.
  cmake -S . -B "$arm64_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/aarch64-linux-gnu.cmake" \
        -DQUELLAR_BENCH=OFF -DQUELLAR_JNI=OFF "${bullet_cmake[@]}" >/dev/null
fi
cmake --build "$arm64_dir" -j"$jobs"
file "$arm64_dir/quellar" | sed 's/,.*BuildID.*//'

export SDL_AUDIODRIVER=dummy
if [ "$run_tests" -eq 1 ]; then
  # Left out: the window screenshot tests (they need a display and the arm64 side's GPU driver) and the
  # kill tests of the settings store and the game, which start a second arm64 program themselves:
  # without binfmt_misc the kernel can not run it, only qemu can.
  # The content tests that start an arm64 tool from a host-side checker (the formula evaluator, the
  # sound generator) can not run it for the same reason: they run below with the tool wrapped in qemu.
  tools_tests="content_check|content_checker_selftest|content_generated_sounds"
  ctest --test-dir "$arm64_dir" -LE "gpu|fuzz" -E "SettingCrashSafety|SettingGameKill|^($tools_tests)\$" \
        -j"$jobs" --timeout 900 --output-on-failure
  wrap=$(mktemp -d)
  for tool in quellar-calc tools/sfx/quellar_sfx; do
    printf '#!/bin/sh\nexec qemu-aarch64 %q "$@"\n' "$root/$arm64_dir/$tool" >"$wrap/${tool##*/}"
    chmod +x "$wrap/${tool##*/}"
  done
  tools_failed=()
  python3 tests/content/check_content.py --root "$root" --calc "$wrap/quellar-calc" >"$wrap/log" 2>&1 \
    || { cat "$wrap/log" >&2; tools_failed+=(content_check); }
  QUELLAR_CALC="$wrap/quellar-calc" python3 tests/content/test_check_content.py >"$wrap/log" 2>&1 \
    || { cat "$wrap/log" >&2; tools_failed+=(content_checker_selftest); }
  tools/sfx/check_sounds.sh "$wrap/quellar_sfx" "$root/content" >"$wrap/log" 2>&1 \
    || { cat "$wrap/log" >&2; tools_failed+=(content_generated_sounds); }
  rm -rf "$wrap"
  if [ ${#tools_failed[@]} -gt 0 ]; then
    echo "Failed on arm64 through qemu: ${tools_failed[*]}" >&2
    exit 1
  fi
  echo "The content checks with the arm64 tools (formula evaluator, sound generator) pass through qemu."
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0

# One seeded bot session on both: the printed lines must be the same (the save folder's path, which
# the log names, aside). Both runs also trace every moving body after each physics step as hex floats
# (QUELLAR_PHYSICS_TRACE); where the runs part, the first differing line names the step and body.
compare_seed() {
  local seed=$1 name="seed$1" arch
  local session=(--headless --autoplay --runs 3 --seed "$seed")
  for arch in native arm64; do
    local run=("$native_dir/quellar")
    [ "$arch" = arm64 ] && run=(qemu-aarch64 "$arm64_dir/quellar")
    QUELLAR_PHYSICS_TRACE="$tmp/$name-$arch.trace" "${run[@]}" "${session[@]}" --save-dir "$tmp/$name-$arch" 2>&1 \
      | sed "s|$tmp/$name-$arch|<save>|g" >"$tmp/$name-$arch.txt"
  done
  local lines steps first result=0
  lines=$(wc -l <"$tmp/$name-native.txt")
  steps=$(tail -n 1 "$tmp/$name-native.trace" | cut -d' ' -f1)
  if ! diff -u "$tmp/$name-native.txt" "$tmp/$name-arm64.txt"; then
    echo "Seed $seed: the bot session differs between x86_64 and arm64 (diff above)." >&2
    result=1
  elif cmp -s "$tmp/$name-native.trace" "$tmp/$name-arm64.trace"; then
    echo "Seed $seed: the bot session prints the same $lines lines on x86_64 and arm64, and its physics is the same to the bit (${steps:-no} steps traced)."
    return 0
  elif [ "$bit_exact" -eq 0 ]; then
    # The system's Bullet rounds differently on the two (docs/android.md); only --bit-exact promises
    # the same bits, so here the same printed lines are enough.
    echo "Seed $seed: the bot session prints the same $lines lines on x86_64 and arm64; its physics is not the same to the bit (--bit-exact makes it so):"
  else
    echo "Seed $seed: the bot session prints the same $lines lines on x86_64 and arm64, but its physics differs:" >&2
    result=1
  fi
  first=$(cmp "$tmp/$name-native.trace" "$tmp/$name-arm64.trace" 2>/dev/null | sed -n 's/.* line \([0-9]*\).*/\1/p')
  if [ -n "$first" ]; then
    echo "First physics step that differs (step, body, position, velocity, angular velocity):" >&2
    echo "  x86_64: $(sed -n "${first}p" "$tmp/$name-native.trace")" >&2
    echo "  arm64:  $(sed -n "${first}p" "$tmp/$name-arm64.trace")" >&2
  fi
  return "$result"
}

if [ "$bit_exact" -eq 1 ]; then
  for seed in 3 7 11; do compare_seed "$seed" || status=1; done
  # A replay recorded on x86_64 (the last run of seed 3's session) played back on arm64: the replay
  # player checks the run ends as recorded and exits 1 when it does not.
  replay="$tmp/seed3-native/replays/last.qreplay"
  if [ -f "$replay" ]; then
    if qemu-aarch64 "$arm64_dir/quellar" --replay "$replay" --headless --save-dir "$tmp/replay-arm64" \
         >"$tmp/replay-arm64.txt" 2>&1; then
      echo "The replay recorded on x86_64 plays back on arm64 to the recorded end:"
      grep "^Replay" "$tmp/replay-arm64.txt" | tail -n 1
    else
      echo "The replay recorded on x86_64 does not end as recorded on arm64:" >&2
      tail -n 5 "$tmp/replay-arm64.txt" >&2
      status=1
    fi
  else
    echo "Seed 3's session left no replay at $replay" >&2
    status=1
  fi
else
  compare_seed 11 || status=1
fi
exit "$status"
