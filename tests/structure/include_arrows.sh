#!/usr/bin/env bash
# The folders under src/ stand on one another, bottom to top: base, console,
# link, exchange, sections, app. A file includes only from its own folder or
# one below it, so nothing below src/app reaches up into the application;
# and no two files include each other.
set -euo pipefail
src=$1
status=0
complain() { echo "$1"; status=1; }

floors=(base console link exchange sections app)
floor_of() {
  local i
  for i in "${!floors[@]}"; do
    [ "${floors[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}

# Every quoted include of the tree: "file included".
arrows=$(cd "$src" && grep -rHo '^#include "[a-z_]*/[a-z_]*\.h"' --include='*.h' --include='*.cpp' . \
           | sed 's|^\./||; s|:#include "| |; s|"$||')

while read -r file included; do
  [ -n "$file" ] || continue
  from=$(floor_of "${file%%/*}")
  to=$(floor_of "${included%%/*}")
  if [ "$from" -lt 0 ] || [ "$to" -lt 0 ]; then
    complain "a folder outside the floors: $file includes $included"
  elif [ "$to" -gt "$from" ]; then
    complain "reaches up: $file includes $included"
  fi
done <<< "$arrows"

while read -r file included; do
  [ -n "$file" ] || continue
  if grep -qx "$included $file" <<< "$arrows"; then
    complain "include each other: $file and $included"
  fi
done <<< "$arrows"

exit $status
