#!/bin/busybox sh
# /init of the kernel stage's initramfs (setup.sh copies it there; re-run setup.sh after editing).
# Loads the modules, makes the serial pairs, mounts the host's root file system
# (virtio-9p, read-only) under a tmpfs overlay plus the writable result share on /out,
# and hands over to guest_init.sh from the host's tree. Everything here is busybox,
# which starts fast; each program from the host's tree costs a 9p load under TCG.
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
exec < /dev/console > /dev/console 2>&1
note() { read -r up _ < /proc/uptime; echo "rig-init $up: $*"; }
fail() {
    note "FAILED: $*"
    echo o > /proc/sysrq-trigger
    sleep 10
}
note "init started"
hs=0
rigdir=
for a in $(cat /proc/cmdline); do
    case "$a" in
        rig.hs=1) hs=1 ;;
        rig.dir=*) rigdir=${a#rig.dir=} ;;
    esac
done

# Modules, dependencies first (list made by setup.sh from the package's modules.dep).
# xhci + ftdi_sio come before dummy_hcd, so QEMU's FTDI is ttyUSB0.
while read -r ko; do
    case "$ko" in
        dummy_hcd.ko) p="is_high_speed=$hs num=2" ;;       # two UDCs: ACM and generic serial
        usbserial.ko) p="vendor=0x0525 product=0xa4a6" ;;   # generic driver takes the gadget's gser
        *) p= ;;
    esac
    insmod "/modules/$ko" $p || note "insmod $ko failed"
done < /modules.list
note "modules loaded"
mount -t configfs configfs /sys/kernel/config
mount -t debugfs debugfs /sys/kernel/debug

wait_glob() {  # tenths of a second, then the pattern; prints the first match
    local n=$1 f
    shift
    while [ "$n" -gt 0 ]; do
        for f in $@; do [ -e "$f" ] && { basename "$f"; return 0; }; done
        sleep 0.05; n=$((n - 1))
    done
    return 1
}
# b. QEMU's emulated FTDI (usb-serial on qemu-xhci) -> ftdi_sio.
ftdi=$(wait_glob 100 "/sys/bus/usb-serial/drivers/ftdi_sio/ttyUSB*") || note "no FTDI ttyUSB"

# a. CDC-ACM and a generic USB serial pair through dummy_hcd (two UDCs), via configfs.
gadget() {  # name vid pid function udc product
    local G=/sys/kernel/config/usb_gadget/$1
    mkdir "$G" && cd "$G" || return 1
    echo "$2" > idVendor; echo "$3" > idProduct; echo 0x0200 > bcdUSB
    mkdir strings/0x409
    echo "vm-rig" > strings/0x409/manufacturer
    echo "$6" > strings/0x409/product
    echo "RIG$1" > strings/0x409/serialnumber
    mkdir configs/c.1; echo 100 > configs/c.1/MaxPower
    mkdir "functions/$4" && ln -s "functions/$4" configs/c.1/ && echo "$5" > UDC
    local rc=$?
    cd /
    return $rc
}
gadget acm 0x2341 0x0043 acm.board dummy_udc.0 "rig CDC-ACM board" || note "ACM gadget failed"
gadget gser 0x0525 0xa4a6 gser.board dummy_udc.1 "rig generic serial" || note "generic serial gadget failed"
acm_gs=ttyGS$(cat /sys/kernel/config/usb_gadget/acm/functions/acm.board/port_num)
gser_gs=ttyGS$(cat /sys/kernel/config/usb_gadget/gser/functions/gser.board/port_num)

opts=trans=virtio,version=9p2000.L,msize=512000
mount -t 9p -o $opts,cache=loose,ro hostroot /lower || fail "cannot mount the host root (9p)"
mount -t tmpfs -o mode=755 tmpfs /rw
mkdir -p /rw/upper /rw/work
if ! mount -t overlay overlay -o lowerdir=/lower,upperdir=/rw/upper,workdir=/rw/work /newroot; then
    note "overlay failed, using tmpfs mounts instead"
    mount --bind /lower /newroot
    for d in tmp var/tmp root home; do mount -t tmpfs tmpfs "/newroot/$d"; done
fi
mkdir -p /newroot/out 2>/dev/null
mount -t 9p -o $opts out /newroot/out || fail "cannot mount the result share (9p)"
mount -t tmpfs -o mode=755 tmpfs /newroot/run
mkdir -p /newroot/run/rig /dev/pts /dev/shm
mount -t devpts -o gid=5,mode=620,ptmxmode=666 devpts /dev/pts
mount -t tmpfs -o mode=1777 tmpfs /dev/shm
ln -sf /proc/self/fd /dev/fd

acm=$(wait_glob 100 "/sys/class/tty/ttyACM*") || note "no ttyACM"
gen=$(wait_glob 100 "/sys/bus/usb-serial/drivers/generic/ttyUSB*") || note "no generic ttyUSB"
# Board ends of the QEMU-side pairs are virtio-serial ports, named by run.sh.
for p in /sys/class/virtio-ports/vport*; do
    [ -e "$p/name" ] && ln -sf "/dev/${p##*/}" "/dev/$(cat "$p/name")"
done
# /run/rig/pairs: name program-side board-side driver
{
    [ -n "$acm" ] && echo "acm /dev/$acm /dev/$acm_gs cdc_acm"
    [ -n "$gen" ] && echo "usbgen /dev/$gen /dev/$gser_gs usbserial_generic"
    [ -n "$ftdi" ] && [ -e /dev/rig.ftdi ] && echo "ftdi /dev/$ftdi /dev/rig.ftdi ftdi_sio"
    [ -e /dev/rig.uart ] && echo "uart /dev/ttyS1 /dev/rig.uart 8250"
} > /newroot/run/rig/pairs
cp /newroot/run/rig/pairs /newroot/out/pairs
# The boards' ttys never echo (u_serial's default termios would).
for t in "/dev/$acm_gs" "/dev/$gser_gs"; do stty -F "$t" raw -echo -echoe -echok -echoctl -echoke 2>/dev/null; done
note "pairs ready: $(cut -d' ' -f1,2 /newroot/run/rig/pairs | tr '\n' ' ')"

for d in proc sys dev; do mount --move "/$d" "/newroot/$d" || echo "rig-init: cannot move /$d"; done
[ -n "$rigdir" ] && [ -f "/newroot$rigdir/guest_init.sh" ] || fail "no guest_init.sh in '$rigdir'"
exec switch_root /newroot /bin/bash "$rigdir/guest_init.sh"
