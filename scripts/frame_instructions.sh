#!/bin/bash
# Counts the instructions a ready-screen frame takes in the window, every thread included (the game,
# the software GL driver's rasterisers): a figure that does not move with the machine's load, unlike
# frame times on a shared machine. The game runs at fixed steps (--screenshot --frames N) under
# callgrind twice, to FIRST and to LAST frames, from a shader cache warmed beforehand (so no shader
# is compiled under the count); the difference over the frames between is the figure.
#
#   scripts/frame_instructions.sh [build/quellar] [FIRST=150] [LAST=230]
#   (extra variables for the game go in the environment; CORES picks the cores, default 0 and 1;
#   GAME_ARGS adds arguments: GAME_ARGS=--autoplay with FIRST=400 LAST=460 counts frames of run 1)
#
# Takes about ten minutes (callgrind runs the driver's code 50-100 times slower).
set -euo pipefail
bin=$(realpath "${1:-build/quellar}")
first=${2:-150}
last=${3:-230}
cores=${CORES:-0,1}
core_a=${cores%%,*}
core_b=${cores##*,}
work=$(mktemp -d /tmp/quellar-frame-ir.XXXXXX)
trap 'rm -rf "$work"' EXIT
command -v valgrind > /dev/null || { echo "valgrind is needed (apt-get install valgrind)" >&2; exit 1; }

screen=(xvfb-run -a -s "-screen 0 720x1280x24")
# Warm the shader cache: every draw state of the ready screen compiled once, outside the count.
MESA_SHADER_CACHE_DIR="$work/cache" LP_NUM_THREADS=2 "${screen[@]}" "$bin" ${GAME_ARGS:-} --screenshot "$work/warm.png" \
  --frames "$last" --save-dir "$work/warm" > "$work/warm.log" 2>&1

count() {  # frames core -> instructions
  local d="$work/run$1"
  mkdir -p "$d"
  cp -r "$work/cache" "$d/cache"
  MESA_SHADER_CACHE_DIR="$d/cache" LP_NUM_THREADS=2 taskset -c "$2" "${screen[@]}" valgrind --tool=callgrind \
    --callgrind-out-file="$d/cg.out" "$bin" ${GAME_ARGS:-} --screenshot "$d/s.png" --frames "$1" --save-dir "$d/save" > "$d/log" 2>&1
  grep "I   refs" "$d/log" | tail -1 | sed 's/.*refs: *//; s/,//g'
}
count "$first" "$core_a" > "$work/a" &
count "$last" "$core_b" > "$work/b" &
wait
a=$(cat "$work/a")
b=$(cat "$work/b")
echo "frames $first..$last: $(( (b - a) / (last - first) )) instructions a frame ($a to $first frames, $b to $last)"
