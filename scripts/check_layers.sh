#!/bin/sh
# Fails when an include runs up the layers: engine/ may include neither framework/ nor game/, and
# framework/ may not include game/ (app/ and tests/ may include anything). Usage: check_layers.sh [root]
root=${1:-$(dirname "$0")/..}
status=0
check() {  # check <layer folder> <forbidden folder>...
  layer=$1
  shift
  [ -d "$root/$layer" ] || { echo "check_layers: no folder '$root/$layer'" >&2; exit 2; }
  for above in "$@"; do
    found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]$above/" "$root/$layer" \
              --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.inl' 2>/dev/null)
    if [ -n "$found" ]; then
      echo "$layer/ includes $above/ (arrows point down only: game -> framework -> engine):"
      echo "$found" | sed "s|^$root/||"
      status=1
    fi
  done
}
check engine framework game
check framework game
[ $status -eq 0 ] && echo "layers: engine/ and framework/ include nothing above them"
exit $status
