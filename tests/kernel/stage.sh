#!/usr/bin/env bash
# The kernel stage (CTest runs it as kernel.Drivers): prepares the guest,
# boots it and runs the kernel tests in it, then boots it once more with a
# high-speed CDC-ACM board for the facts that depend on the USB speed.
# Exits 77 (skipped), with one line saying why, only where QEMU cannot run
# (setup.sh decides).
#
#   stage.sh KERNEL_TESTS [GTEST_ARG]...
set -u
here=$(cd "$(dirname "$0")" && pwd)
tests=$1
shift
"$here/setup.sh" || exit  # 77 where QEMU cannot run
status=0
"$here/run.sh" --timeout 1200 "$here/in_guest.sh" "$tests" "$@" || status=$?
"$here/run.sh" --timeout 300 --hs "$here/in_guest.sh" "$tests" --gtest_filter='Pairs/*KernelFacts.*/acm' "$@" || status=$?
exit "$status"
