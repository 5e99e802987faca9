#!/usr/bin/env bash
# tools/windows_install_test.sh SETUP.EXE: under Wine (WINEPREFIX set by the caller),
# installs silently into the default per-user folder, checks the files, the Start-menu
# shortcut and the registry entries (wine reg query), starts the installed program
# (--version), uninstalls silently and checks that program, shortcut and entries went and
# the player's settings stayed. Exit 0: passed, 1: failed, 77: skipped.
set -uo pipefail
setup=$(realpath "$1")
WINE=/usr/lib/wine/wine64
[ -x "$WINE" ] || { echo "skipped: no 64-bit Wine loader at $WINE"; exit 77; }
export WINEDEBUG=-all
fail=0
check() {
  local what=$1
  shift
  if "$@"; then echo "  ok: $what"; else echo "  FAILED: $what"; fail=1; fi
}
win_env() { DISPLAY="" "$WINE" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { DISPLAY="" "$WINE" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
reg_has() {  # key, text that the query's output must hold
  DISPLAY="" "$WINE" reg query "$1" 2>/dev/null | tr -d '\r' | grep -qF -- "$2"
}
reg_gone() { ! DISPLAY="" "$WINE" reg query "$1" >/dev/null 2>&1; }

uninst='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\TalvexLauncher'
link='HKCU\Software\Classes\talvex'
dir=$(unix_path "$(win_env LOCALAPPDATA)\\Programs\\Talvex Launcher")
appdata=$(unix_path "$(win_env APPDATA)")
shortcut="$appdata/Microsoft/Windows/Start Menu/Programs/Talvex Launcher.lnk"
settings="$appdata/Talvex Launcher/launcher.cfg"
[ -n "$dir" ] && [ -n "$appdata" ] || { echo "  FAILED: Wine names no user folders"; exit 1; }

started=$(date +%s%N)
DISPLAY="" "$WINE" "$setup" /S
rc=$?
/usr/lib/wine/wineserver -w 2>/dev/null
echo "  (the silent install took $((($(date +%s%N) - started) / 1000000)) ms under Wine)"
check "the installer ends with 0 ($rc)" test "$rc" -eq 0
for f in talvex-launcher.exe font.ttf README.txt uninstall.exe examples/duke3d_args.json; do
  check "installed $f" test -e "$dir/$f"
done
check "no portable.txt: the installed program keeps its files in the user's folders" \
  test ! -e "$dir/portable.txt"
check "the Start-menu shortcut" test -e "$shortcut"
for value in DisplayName DisplayVersion Publisher DisplayIcon InstallLocation UninstallString \
  QuietUninstallString EstimatedSize; do
  check "uninstall entry: $value" reg_has "$uninst" "$value"
done
check "the talvex: handler is a URL protocol" reg_has "$link" "URL Protocol"
check "the talvex: handler starts the program with the link" \
  reg_has "$link\\shell\\open\\command" 'talvex-launcher.exe" "%1"'
version=$(cd /tmp && DISPLAY="" "$WINE" "$dir/talvex-launcher.exe" --version 2>/dev/null | tr -d '\r')
check "the installed program starts ($version)" test "${version#Talvex Launcher v}" != "$version"

mkdir -p "$(dirname "$settings")"
printf 'nick=Kept\n' >"$settings"
DISPLAY="" "$WINE" "$dir/uninstall.exe" /S
/usr/lib/wine/wineserver -w 2>/dev/null
check "the program folder is gone" test ! -e "$dir"
check "the shortcut is gone" test ! -e "$shortcut"
check "the uninstall entry is gone" reg_gone "$uninst"
check "the talvex: handler is gone" reg_gone "$link"
check "the player's settings stay" grep -q Kept "$settings"
rm -rf "$(dirname "$settings")"
exit $fail
