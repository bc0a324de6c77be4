#!/usr/bin/env bash
# Boots the kernel stage's guest (QEMU, Debian's 6.1 kernel, the host's tree read-only
# over 9p), runs CMD in it with real serial drivers behind /dev/ttyACM0, /dev/ttyUSB0,
# /dev/ttyUSB1 and /dev/ttyS1, prints CMD's stdout and stderr and exits with its status.
# setup.sh prepares the kernel and initramfs first. See README.md here.
#
#   run.sh [--mem 2G] [--timeout SECONDS] [--keep] [--no-check] [--hs] [--accel kvm|tcg]
#          [-e NAME=VALUE]... CMD [ARG]...
#
#   --mem      guest memory (default 2G)
#   --timeout  seconds before the guest is killed (default 900); exit status 124 then
#   --keep     keep the run folder (console log, QEMU log) and print its path
#   --no-check skip the both-ways message check of every pair before CMD (saves ~1 s)
#   --hs       high-speed dummy UDC instead of full speed (cdc_acm buffers then 10240)
#   --accel    kvm or tcg (default: kvm where /dev/kvm is Intel/AMD hardware KVM, else tcg)
#   -e         environment variable for CMD (repeatable)
# CMD runs as root in the guest, in the current directory, with /out the run's shared
# result folder; /run/rig/pairs lists the serial pairs (name program-side board-side driver).
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
RIG=${KERNEL_RIG:-$(cd "$HERE/../.." && pwd)/build/kernel-rig}
mem=2G timeout=900 keep=0 hs=0 accel=auto check=1
envs=()
while [ $# -gt 0 ]; do
    case "$1" in
        --mem) mem=$2; shift 2 ;;
        --timeout) timeout=$2; shift 2 ;;
        --keep) keep=1; shift ;;
        --hs) hs=1; shift ;;
        --no-check) check=0; shift ;;
        --accel) accel=$2; shift 2 ;;
        -e) envs+=("$2"); shift 2 ;;
        --) shift; break ;;
        -*) echo "run.sh: unknown option $1" >&2; exit 2 ;;
        *) break ;;
    esac
done
[ $# -gt 0 ] || { sed -n '2,/^set -u/p' "$0" | grep '^#' >&2; exit 2; }
if [ ! -f "$RIG/vmlinux" ] || [ ! -f "$RIG/initramfs.cpio" ]; then
    echo "run.sh: run $HERE/setup.sh first" >&2
    exit 2
fi
# KVM only helps where it is hardware virtualisation (kvm_intel / kvm_amd). This
# machines' /dev/kvm is PVM (kvm_pvm), which boots only PVM-built guest kernels:
# Debian's kernel hangs there right after its real-mode setup. TCG then.
if [ "$accel" = auto ]; then
    if [ -w /dev/kvm ] && [ -d /sys/module/kvm_intel -o -d /sys/module/kvm_amd ]; then accel=kvm; else accel=tcg; fi
fi
case $accel in
    kvm) accel_opts=(-machine q35,accel=kvm -cpu host) ;;
    tcg) accel_opts=(-machine q35 -accel tcg,thread=multi,tb-size=256 -cpu max) ;;
    *) echo "run.sh: --accel kvm|tcg" >&2; exit 2 ;;
esac

mkdir -p "$RIG"
RUN=$(mktemp -d "$RIG/run.XXXXXX")
OUT=$RUN/out
mkdir "$OUT"
printf '%q ' "$@" > "$OUT/cmd"; echo >> "$OUT/cmd"
pwd > "$OUT/cwd"
: > "$OUT/env"
[ "$check" = 1 ] || : > "$OUT/nocheck"
for e in "${envs[@]}"; do printf 'export %q\n' "$e" >> "$OUT/env"; done

qpid= bpid=
cleanup() {
    [ -n "$bpid" ] && kill "$bpid" 2>/dev/null
    if [ -n "$qpid" ] && kill -0 "$qpid" 2>/dev/null; then
        kill "$qpid" 2>/dev/null; sleep 0.5; kill -9 "$qpid" 2>/dev/null
    fi
    wait 2>/dev/null
    if [ "$keep" = 1 ]; then echo "run.sh: run folder $RUN" >&2; else rm -rf "$RUN"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start=$(date +%s.%N)
qemu-system-x86_64 \
    "${accel_opts[@]}" -smp 2 -m "$mem" \
    -nodefaults -nographic -monitor none -no-reboot \
    -bios /usr/share/qemu/qboot.rom \
    -kernel "$RIG/vmlinux" -initrd "$RIG/initramfs.cpio" \
    -append "console=ttyS0 loglevel=4 panic=-1 tsc=reliable no_timer_check 8250.nr_uarts=4 rig.hs=$hs rig.dir=$HERE" \
    -serial "file:$RUN/console.log" \
    -chardev "socket,id=uart,path=$RUN/uart.sock,server=on,wait=off" -serial chardev:uart \
    -virtfs "local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap,id=hostroot" \
    -virtfs "local,path=$OUT,mount_tag=out,security_model=none,id=out" \
    -device qemu-xhci,id=xhci \
    -chardev "socket,id=ftdi,path=$RUN/ftdi.sock,server=on,wait=off" \
    -device usb-serial,bus=xhci.0,chardev=ftdi \
    -device virtio-serial-pci,id=vser \
    -chardev "socket,id=uartb,path=$RUN/uart.sock" \
    -device virtserialport,bus=vser.0,chardev=uartb,name=rig.uart \
    -chardev "socket,id=ftdib,path=$RUN/ftdi-board.sock,server=on,wait=off" \
    -device virtserialport,bus=vser.0,chardev=ftdib,name=rig.ftdi \
    < /dev/null > "$RUN/qemu.log" 2>&1 &
qpid=$!
/usr/bin/python3 "$HERE/bridge.py" "$RUN/ftdi.sock" "$RUN/ftdi-board.sock" &
bpid=$!

deadline=$(( $(date +%s) + timeout ))
while kill -0 "$qpid" 2>/dev/null; do
    if [ "$(date +%s)" -ge "$deadline" ]; then
        echo "run.sh: timeout after ${timeout}s, killing the guest" >&2
        kill "$qpid"
        break
    fi
    sleep 0.2
done
wait "$qpid" 2>/dev/null
end=$(date +%s.%N)

[ -f "$OUT/stdout" ] && cat "$OUT/stdout"
[ -f "$OUT/stderr" ] && cat "$OUT/stderr" >&2
if [ -f "$OUT/rc" ]; then
    rc=$(cat "$OUT/rc")
else
    echo "run.sh: the command did not finish; QEMU log and console:" >&2
    cat "$RUN/qemu.log" >&2
    tail -40 "$RUN/console.log" >&2
    [ "$(date +%s)" -ge "$deadline" ] && rc=124 || rc=125
fi
if [ -f "$OUT/check" ]; then
    bad=$(grep -v 'p>b ok b>p ok' "$OUT/check")
    [ -n "$bad" ] && echo "run.sh: pair check failed: $bad" >&2
fi
if [ -f "$OUT/timing" ]; then
    awk -v s="$start" -v e="$end" -v a="$accel" '{ for (i = 1; i < NF; i += 2) t[$i] = $(i + 1) } END {
        printf "run.sh: %s guest, uptime %.2fs with the pairs ready, command started at %.2fs and ran %.2fs; %.2fs wall in all\n",
               a, t["guest_init"], t["cmd-start"], t["cmd-end"] - t["cmd-start"], e - s }' "$OUT/timing" >&2
fi
exit "$rc"
