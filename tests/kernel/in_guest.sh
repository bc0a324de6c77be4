#!/bin/bash
# Runs in the kernel stage's guest as root (run.sh's CMD). Makes the ordinary
# user the program runs as (no root, no capabilities; in dialout, as a board
# owner on Debian is), gives the program sides of the pairs to dialout as udev
# would, and runs the test program under a virtual X server of its own.
#
#   in_guest.sh TEST_PROGRAM [ARG]...
set -eu
here=$(cd "$(dirname "$0")" && pwd)
user=kernel-user
useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin --user-group --groups dialout "$user"
while read -r _ program _ _; do
    chgrp dialout "$program"
    chmod 660 "$program"
done < /run/rig/pairs
export KERNEL_TEST_USER=$user
exec "$here/../../scripts/with-display" "$@"
