#!/usr/bin/env bash
# at_local_hour.sh HOUR COMMAND...: runs COMMAND in a time zone where the wall clock reads about
# HOUR:00 right now. The tests pin the game's date clock; run twice, at 09 and at 21, a test that still
# reads the wall clock or the machine's zone meets the evening bonus in one run and not in the other,
# so it fails whatever the hour CI runs at.
set -euo pipefail
hour=$1
shift
now=$(( 10#$(date -u +%H) * 60 + 10#$(date -u +%M) ))
offset=$(( ((hour * 60 - now) % 1440 + 1440) % 1440 ))   # local = UTC + offset (minutes)
[ "$offset" -gt 720 ] && offset=$(( offset - 1440 ))
# POSIX zone strings count the other way: "XXX-9" is nine hours east of Greenwich.
if [ "$offset" -ge 0 ]; then sign=-; abs=$offset; else sign=+; abs=$(( -offset )); fi
export TZ=$(printf 'QLR%s%d:%02d' "$sign" $(( abs / 60 )) $(( abs % 60 )))
exec "$@"
