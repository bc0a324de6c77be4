#!/usr/bin/env bash
# Checks the Debian package as apt and a desktop would see it: its files, its
# control fields and changelog, and that the program unpacked from it starts
# and shows its dialog, with the window class, program and icon its desktop
# entry names, and the icon theme's images of that icon on its window.
# Usage: check_deb.sh DEB EXPECTED_LIST VERSION   (needs DISPLAY)
set -euo pipefail
deb=$1 expected=$2 version=$3
work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

[ -f "$deb" ] || fail "no package $deb"

# Exactly the installed files, under /usr, owned by root; the programs executable.
dpkg-deb --contents "$deb" >"$work/contents"
awk '$1 !~ /^d/ {print $6}' "$work/contents" | sed 's|^\./usr/||' | sort >"$work/files"
sort "$expected" | diff -u - "$work/files" || fail "the package holds other files than expected"
if awk '$2 != "root/root"' "$work/contents" | grep .; then fail "files not owned by root"; fi
for program in config-helper config-helper-virtual-board; do
  grep -Eq "^-rwxr-xr-x root/root +[0-9]+ [-0-9]+ [0-9:]+ \./usr/bin/$program\$" "$work/contents" \
    || fail "usr/bin/$program is not an executable file"
done

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = config-helper ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = electronics ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ "$(field Description | wc -l)" -ge 3 ] || fail "no long description: $(field Description)"
# xterm runs the debug console; the libraries come from the binaries.
depends=$(field Depends)
for dep in xterm libc6 libstdc++6 libwxbase3.2-1 libwxgtk3.2-1; do
  [[ ", $depends," == *", $dep "* || ", $depends," == *", $dep,"* ]] || fail "Depends lacks $dep: $depends"
done

# The program from the package, as the desktop entry starts it.
root="$work/root"
dpkg-deb -x "$deb" "$root"
entry="$root/usr/share/applications/"*.desktop
entry_value() { sed -n "s/^$1=//p" $entry; }
exec_line=$(entry_value Exec)
# The menu starts the program alone; a file manager hands it the file (%f).
[ "$exec_line" = "config-helper %f" ] || fail "Exec=$exec_line, not the program with its file"
exec_line=${exec_line% %f}
[ -x "$root/usr/bin/$exec_line" ] || fail "Exec=$exec_line is not in the package's bin"
icons="$root/usr/share/icons/hicolor"
[ -f "$icons/scalable/apps/$(entry_value Icon).svg" ] || fail "no icon named $(entry_value Icon)"
news=$(zcat "$root/usr/share/doc/config-helper/changelog.gz" | sed -n 1p)
[[ "$news" == "config-helper ($version) "* ]] || fail "the changelog starts with another version: $news"

# The desktop finds the unpacked data files as it finds installed ones.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_STATE_HOME="$work/home/.local/state" XDG_DATA_DIRS="$root/usr/share:/usr/share"
mkdir -p "$HOME"
"$root/usr/bin/$exec_line" >"$work/log" 2>&1 &
pid=$!
window=""
deadline=$((SECONDS + 10))
while [ -z "$window" ] && [ "$SECONDS" -lt "$deadline" ]; do
  kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/log")"
  window=$(xdotool search --onlyvisible --pid "$pid" --name '^Config helper ' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] || sleep 0.1
done
[ -n "$window" ] || fail "the dialog did not appear within 10 s"
wm_class=$(xprop -id "$window" WM_CLASS)
[[ "$wm_class" == *"\"$(entry_value StartupWMClass)\""* ]] \
  || fail "window class $wm_class does not match StartupWMClass=$(entry_value StartupWMClass)"
# The window's icon: each image size the package puts in the theme.
sizes() { sed -n 's/^\([0-9]*\)x\1$/\1/p' | sort -n | tr '\n' ' '; }
packaged=$(ls "$icons" | sizes)
# All of the property: xprop reads only its first part unless told.
shown=$(xprop -len 16777216 -id "$window" _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)):.*/\1x\2/p' | sizes)
[ -n "$packaged" ] && [ "$shown" = "$packaged" ] || fail "window icon sizes '$shown', theme sizes '$packaged'"
echo "$deb: files, fields and dialog as expected ($wm_class, icon $shown)"
