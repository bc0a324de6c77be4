#!/bin/sh
# Runs a checker and fails when it fails or prints anything on the stream
# where it reports problems (a validator's warnings do not change its status).
# Usage: no_complaints.sh stdout|stderr CHECKER [ARGS...]
stream=$1; shift
out=$(mktemp); err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$@" >"$out" 2>"$err"; status=$?
cat "$out" "$err"
[ "$status" -eq 0 ] || { echo "FAIL: $1 exited with $status"; exit 1; }
if [ "$stream" = stdout ]; then complaints=$out; else complaints=$err; fi
[ ! -s "$complaints" ] || { echo "FAIL: $1 complained (above)"; exit 1; }
