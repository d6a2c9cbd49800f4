#!/usr/bin/env bash
# Fails when a shipped sound effect differs from what the sound generator makes now, so a hand-edited
# or stale file is caught. The music is encoded by lame afterwards and is not compared.
#   tools/sfx/check_sounds.sh <quellar_sfx> <content dir>
set -euo pipefail
sfx="$1"
content="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"$sfx" "$tmp/content" "$tmp/music" >/dev/null
status=0
count=0
while IFS= read -r -d '' f; do
  rel="${f#"$tmp/content/"}"
  count=$((count + 1))
  if ! cmp -s "$f" "$content/$rel"; then
    echo "$content/$rel differs from its generator: change tools/sfx/sounds.cpp and run tools/sfx/make_sounds.sh" >&2
    status=1
  fi
done < <(find "$tmp/content" -type f -print0)
if [ "$count" -eq 0 ]; then
  echo "the sound generator made no files" >&2
  exit 1
fi
[ "$status" -eq 0 ] && echo "$count sound effects match their generator"
exit "$status"
