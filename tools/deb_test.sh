#!/usr/bin/env bash
# tools/deb_test.sh DEB: installs the package on this machine, checks what it put in place
# (menu entry and AppStream data validate, the link handler is known), runs the installed
# program headless from an empty folder with a fresh home, checks that its settings land
# in the XDG folder and nothing in the working folder, removes the package and checks that
# the program is gone and the player's settings stay. Exit 0: passed, 1: failed,
# 77: skipped (the reason on the last line).
set -uo pipefail
deb=$1
sudo_cmd() { if [ "$(id -u)" -ne 0 ]; then sudo -n "$@"; else "$@"; fi; }

if ! sudo_cmd true 2>/dev/null || ! command -v dpkg >/dev/null; then
  echo "skipped: dpkg cannot install packages here (no root, no sudo without a password)"; exit 77
fi
if dpkg-query -W -f='${Status}' talvex-launcher 2>/dev/null | grep -q 'ok installed'; then
  echo "skipped: talvex-launcher is installed on this machine already; the test would remove it"
  exit 77
fi

tmp=$(mktemp -d /tmp/talvex-deb-test-XXXXXX)
trap 'sudo_cmd dpkg -r talvex-launcher >/dev/null 2>&1; rm -rf "$tmp"' EXIT
fail=0
check() {  # description, command...
  local what=$1
  shift
  if "$@"; then echo "  ok: $what"; else echo "  FAILED: $what"; fail=1; fi
}
dpkg_retry() {  # the dpkg lock may be held by another install for a while
  local i
  for i in $(seq 1 30); do
    sudo_cmd env DEBIAN_FRONTEND=noninteractive "$@" >"$tmp/dpkg.log" 2>&1 && return 0
    grep -q 'lock' "$tmp/dpkg.log" || { cat "$tmp/dpkg.log"; return 1; }
    sleep 2
  done
  cat "$tmp/dpkg.log"
  return 1
}

check "the package installs" dpkg_retry dpkg -i "$deb" || exit 1
check "the program is /usr/bin/talvex-launcher" test -x /usr/bin/talvex-launcher
check "the menu entry validates" desktop-file-validate /usr/share/applications/org.talvex.Launcher.desktop
check "the AppStream data validates" appstreamcli validate --no-net \
  /usr/share/metainfo/org.talvex.Launcher.metainfo.xml
for size in 48 128 256; do
  check "the ${size} px icon is ${size}x${size}" test "$(identify -format '%wx%h' \
    /usr/share/icons/hicolor/${size}x${size}/apps/talvex-launcher.png 2>/dev/null)" = "${size}x${size}"
done
check "the manual page reads" sh -c 'man -l /usr/share/man/man6/talvex-launcher.6.gz 2>&1 | grep -q "TALVEX_MAP_QUOTA_MB"'

mkdir -p "$tmp/home" "$tmp/work"
handler=$(cd "$tmp/work" && env -i PATH=/usr/bin:/bin HOME="$tmp/home" xdg-mime query default x-scheme-handler/talvex)
check "xdg-mime names the menu entry for talvex: links ($handler)" test "$handler" = org.talvex.Launcher.desktop

# The installed program, as a menu would start it: a fresh home, no XDG variables, an
# empty working folder. An invite link to a closed loopback port gives it something to
# log; the quit signal ends it through the normal shutdown, which saves the settings.
(cd "$tmp/work" && exec env -i PATH=/usr/bin:/bin HOME="$tmp/home" SDL_VIDEODRIVER=dummy \
  SDL_AUDIODRIVER=dummy TALVEX_PUBLIC_IP_V4= TALVEX_PUBLIC_IP_V6= TALVEX_RESOLVER_V4= \
  TALVEX_RESOLVER_V6= TALVEX_IRC_SERVER= TALVEX_IRC_PORT= TALVEX_WINE= TALVEX_UPNP=0 TALVEX_LAN=0 \
  TALVEX_LOG="$tmp/log" /usr/bin/talvex-launcher talvex://join/127.0.0.1:9) >"$tmp/out" 2>&1 &
pid=$!
for i in $(seq 1 200); do [ -s "$tmp/log" ] && break; sleep 0.05; done
kill -TERM "$pid" 2>/dev/null
wait "$pid"
rc=$?
check "the program ended cleanly on the quit signal ($rc)" test "$rc" -eq 0
cfg=$tmp/home/.config/talvex-launcher/launcher.cfg
check "the settings are in ~/.config/talvex-launcher" test -s "$cfg"
check "the settings folder is the player's only (0700)" \
  test "$(stat -c %a "$tmp/home/.config/talvex-launcher")" = 700
check "the working folder stayed empty" test -z "$(ls -A "$tmp/work")"

check "the package removes" dpkg_retry dpkg -r talvex-launcher
check "the program is gone" test ! -e /usr/bin/talvex-launcher
check "the player's settings stay" test -s "$cfg"
exit $fail
