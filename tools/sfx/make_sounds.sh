#!/usr/bin/env bash
# Regenerates the game's sound effects and music into content/Assets/GameMain.
#   tools/sfx/make_sounds.sh [build dir]
# Needs the `lame` encoder for the music (Music path rule: .mp3); without it the music stays wav.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="${1:-$repo/build}"
cmake --build "$build" --target quellar_sfx >/dev/null
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"$build/tools/sfx/quellar_sfx" "$repo/content" "$tmp"
music="$repo/content/Assets/GameMain/Music"
mkdir -p "$music"
for wav in "$tmp"/*.wav; do
  name="$(basename "$wav" .wav)"
  if command -v lame >/dev/null; then
    # Mono 64 kbit/s, no tags: the same input gives the same file.
    lame --quiet -m m -b 64 --noreplaygain "$wav" "$music/$name.mp3"
    echo "$music/$name.mp3"
  else
    cp "$wav" "$music/$name.wav"
    echo "lame not found: $music/$name.wav left as wav" >&2
  fi
done
