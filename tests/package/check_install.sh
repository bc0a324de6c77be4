#!/bin/sh
# Installs the build into a temporary DESTDIR under a prefix of its own and
# compares what lands there with the expected list, file for file.
# Usage: check_install.sh BUILD_DIR EXPECTED_LIST
set -eu
build=$1 expected=$2
stage=$(mktemp -d) found=$(mktemp)
trap 'rm -rf "$stage" "$found"' EXIT
prefix=/opt/config-helper-test
DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null
(cd "$stage$prefix" && find . ! -type d | sed 's|^\./||' | sort) >"$found"
# Nothing outside the prefix.
[ -z "$(cd "$stage" && find . ! -type d ! -path ".$prefix/*")" ] || { echo "FAIL: files outside $prefix"; exit 1; }
sort "$expected" | diff -u - "$found"
for program in config-helper config-helper-virtual-board; do
  [ -x "$stage$prefix/bin/$program" ] || { echo "FAIL: bin/$program is not executable"; exit 1; }
done
