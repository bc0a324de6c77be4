#!/usr/bin/env bash
# Prepares the kernel stage's guest (idempotent; quick once done): fetches the
# bookworm kernel package that linux-image-amd64 depends on, extracts the kernel
# (as an uncompressed vmlinux) and the modules the guest needs, and builds a
# busybox initramfs from initramfs_init.sh. scripts/setup installs the tools.
# Everything goes to $KERNEL_RIG (default: build/kernel-rig in the source tree),
# which every build folder shares.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
RIG=${KERNEL_RIG:-$(cd "$HERE/../.." && pwd)/build/kernel-rig}

# The one reason to skip the stage: QEMU cannot run on this machine at all
# (exit status 77; scripts/setup installs it, so "missing" means it failed).
if ! why=$(echo quit | qemu-system-x86_64 -machine none -accel tcg -nodefaults -display none -monitor stdio 2>&1 >/dev/null); then
    echo "kernel stage skipped: QEMU cannot run here: ${why:-qemu-system-x86_64 not found}"
    exit 77
fi
for tool in busybox cpio depmod modprobe dpkg-deb apt-get python3; do
    command -v "$tool" >/dev/null || { echo "setup: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done

mkdir -p "$RIG/debs"
# The 6.1 image that linux-image-amd64 depends on (e.g. linux-image-6.1.0-58-amd64).
kernel_pkg() {
    apt-cache depends linux-image-amd64 2>/dev/null |
        sed -n 's/^ *Depends: \(linux-image-6\.1\.[^ ]*-amd64\)$/\1/p' | head -1
}
fetch() {  # package -> path of its .deb in $RIG/debs (downloaded if not there yet)
    local f
    f=$(ls "$RIG"/debs/"$1"_*.deb 2>/dev/null | head -1)
    if [ -z "$f" ]; then
        (cd "$RIG/debs" && apt-get download -qq "$1" 2>&1 | grep -v "unsandboxed" >&2 || true)
        f=$(ls "$RIG"/debs/"$1"_*.deb 2>/dev/null | head -1)
    fi
    echo "$f"
}
kpkg=$(kernel_pkg)
deb=
[ -n "$kpkg" ] && deb=$(fetch "$kpkg")
if [ -z "$deb" ]; then          # stale or missing package lists
    apt-get update -qq
    kpkg=$(kernel_pkg)
    [ -n "$kpkg" ] || { echo "setup: cannot find the linux-image-6.1.*-amd64 package" >&2; exit 1; }
    deb=$(fetch "$kpkg")
    [ -n "$deb" ] || { echo "setup: cannot download $kpkg" >&2; exit 1; }
fi
kver=${kpkg#linux-image-}
kstamp="$RIG/.kernel-$(basename "$deb" .deb)"
if [ ! -f "$kstamp" ] || [ ! -f "$RIG/vmlinux" ]; then
    rm -rf "$RIG/kpkg" "$RIG"/.kernel-*
    mkdir -p "$RIG/kpkg"
    dpkg-deb -x "$deb" "$RIG/kpkg"
    depmod -b "$RIG/kpkg" "$kver"
    cp "$RIG/kpkg/boot/vmlinuz-$kver" "$RIG/vmlinuz"
    # The uncompressed ELF (PVH entry): under TCG, the XZ decompression alone takes 3 s.
    /usr/bin/python3 - "$RIG/vmlinuz" "$RIG/vmlinux" <<'PY'
import lzma, sys
d = open(sys.argv[1], 'rb').read()
out = lzma.LZMADecompressor(format=lzma.FORMAT_XZ).decompress(d[d.find(b'\xfd7zXZ\x00'):])
assert out[:4] == b'\x7fELF'
open(sys.argv[2], 'wb').write(out)
PY
    touch "$kstamp"
fi
stamp="$RIG/.initramfs-$(cat "$0" "$HERE/initramfs_init.sh" "$kstamp" /bin/busybox | sha256sum | cut -c1-12)"
if [ -f "$stamp" ] && [ -f "$RIG/initramfs.cpio" ]; then
    echo "kernel stage: guest up to date ($kver)"
    exit 0
fi
rm -rf "$RIG/initramfs"

# Modules in load order (dependencies first, each once).
wanted="configfs usbmon xhci_pci ehci_pci ftdi_sio cdc_acm dummy_hcd libcomposite u_serial
        usb_f_acm usb_f_serial virtio_pci virtio_console 9pnet_virtio 9p overlay"
I="$RIG/initramfs"
mkdir -p "$I/bin" "$I/modules" "$I/proc" "$I/sys" "$I/dev" "$I/lower" "$I/rw" "$I/newroot"
: > "$I/modules.list"
for m in $wanted; do
    modprobe -d "$RIG/kpkg" -S "$kver" --show-depends "$m" | awk '$1 == "insmod" {print $2}'
done | awk '!seen[$0]++' | while read -r ko; do
    cp "$ko" "$I/modules/"
    basename "$ko" >> "$I/modules.list"
done
cp /bin/busybox "$I/bin/busybox"
# The kernel opens it for /init before devtmpfs is mounted (needs root to make).
mknod -m 600 "$I/dev/console" c 5 1 2>/dev/null || true
cp "$HERE/initramfs_init.sh" "$I/init"
chmod 755 "$I/init"
(cd "$I" && find . | LC_ALL=C sort | cpio -o -H newc --quiet) > "$RIG/initramfs.cpio"
rm -f "$RIG"/.initramfs-*
touch "$stamp"
echo "kernel stage: kernel $kver, $(wc -l < "$I/modules.list") modules, initramfs $(du -h "$RIG/initramfs.cpio" | cut -f1)"
