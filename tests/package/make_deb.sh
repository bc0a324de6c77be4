#!/bin/sh
# Makes the Debian package with scripts/package from an existing build into a
# folder of its own, emptied first, for the tests that check the package.
# Usage: make_deb.sh SOURCE_DIR BUILD_DIR OUTPUT_DIR
set -eu
rm -rf "$3"
"$1/scripts/package" --build-dir "$2" --output "$3"
