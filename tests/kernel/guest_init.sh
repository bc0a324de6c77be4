#!/bin/bash
# PID 1 of the kernel stage's guest after switch_root, in the host's tree (9p + tmpfs overlay);
# initramfs_init.sh has made the serial pairs (/run/rig/pairs). Checks each pair both
# ways (unless /out/nocheck), runs /out/cmd with its output to /out/stdout and
# /out/stderr and its status to /out/rc, and powers off. Not for use on the host.
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export HOME=/root LANG=C.UTF-8 TERM=dumb
read -r t0 _ < /proc/uptime
off() { sync; echo o > /proc/sysrq-trigger; sleep 30; }
trap off EXIT

if [ ! -e /out/nocheck ]; then
    # One short message each way on every pair.
    python3 - > /out/check 2>&1 <<'PY'
import os, select, termios, tty, time
for line in open('/run/rig/pairs'):
    name, prog, board, drv = line.split()
    res = []
    try:
        p = os.open(prog, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        b = os.open(board, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        for fd in (p, b):
            if os.isatty(fd):
                tty.setraw(fd)
        for src, dst, tag in ((p, b, 'p>b'), (b, p, 'b>p')):
            msg = ('rig-%s-%s' % (name, tag)).encode()
            os.write(src, msg)
            got, end = b'', time.monotonic() + 3
            while len(got) < len(msg) and time.monotonic() < end:
                if select.select([dst], [], [], 0.05)[0]:
                    got += os.read(dst, 4096)
            res.append('%s %s' % (tag, 'ok' if got == msg else 'BAD %r' % got))
        os.close(p)
        os.close(b)
    except OSError as e:
        res.append('error %s' % e)
    print(name, prog, board, drv, *res)
PY
    while read -r l; do echo "rig: pair $l" > /dev/console; done < /out/check
fi
read -r t1 _ < /proc/uptime

cd "$(cat /out/cwd 2>/dev/null || echo /)" 2>/dev/null || cd /
[ -f /out/env ] && . /out/env
read -r t2 _ < /proc/uptime
bash /out/cmd > /out/stdout 2> /out/stderr < /dev/null
echo $? > /out/rc
read -r t3 _ < /proc/uptime
echo "guest_init $t0 checked $t1 cmd-start $t2 cmd-end $t3" > /out/timing
