#!/usr/bin/env bash
# The Windows build under Wine in a real X window (Xvfb), beside the Linux build measured
# the same way: time from start to the first drawn frame (the window is mapped and shows
# more than one colour; median of 5 runs) and CPU use over 10 s of the idle menu and of an
# idle hosted lobby with no one joined (the program's process plus Wine's server, which
# carries its window messages).
#
#   bench/windows_wine.sh        after tools/windows.sh and a Linux build in build/
#   WIN_EXE=... LINUX_BIN=...    other builds of the two programs (an older one, to compare)
#   KINDS=windows                one of the two only
set -euo pipefail
cd "$(dirname "$0")/.."
WIN_EXE=$(realpath "${WIN_EXE:-build-win/talvex-launcher.exe}")
LINUX_BIN=$(realpath "${LINUX_BIN:-build/talvex-launcher}")
export WINEPREFIX=${WINEPREFIX:-$(realpath build-win)/wine} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINE64=/usr/lib/wine/wine64
RUNS=5
WORK=$(mktemp -d /tmp/talvex-winebench-XXXXXX)
XPID=""
LPID=""
cleanup() {
  set +e  # a child that already ended must not stop the rest of the cleaning up
  [ -n "$LPID" ] && kill "$LPID" 2>/dev/null && wait "$LPID" 2>/dev/null
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null && wait "$XPID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
source tools/private_display.sh
private_display_start
cp /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf "$WORK/font.ttf"
echo stand-in >"$WORK/eduke32.exe"
# The hosted lobby listens on a port of its own, clear of a launcher beside the bench.
LOBBY_PORT=$(( 40000 + RANDOM % 20000 ))

now_ms() { date +%s%3N; }
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }

# Wine's server for the prefix: the process working in its server folder.
wine_server_pid() {
  local dir p
  # Its folder is /tmp/.wine-UID/ or a /tmp/wine-XXXXXX/ of its own, by Wine version.
  dir=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
  for p in /proc/[0-9]*; do
    case $(readlink "$p/cwd" 2>/dev/null) in */"$dir") basename "$p"; return ;; esac
  done
  return 0
}

start() {  # kind [launcher arguments...]
  local kind=$1
  shift
  (cd "$WORK" && exec env SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software TALVEX_UPNP=0 \
    TALVEX_PUBLIC_IP_V4= TALVEX_PUBLIC_IP_V6= TALVEX_RESOLVER_V4= TALVEX_RESOLVER_V6= \
    TALVEX_IRC_SERVER= TALVEX_IRC_PORT= TALVEX_WINE= TALVEX_DIALOG= \
    $([ "$kind" = windows ] && echo "$WINE64 $WIN_EXE" || echo "$LINUX_BIN") "$@" </dev/null >/dev/null 2>"$WORK/launcher.err") &
  LPID=$!
}

first_frame_ms() {  # kind [launcher arguments...]; sets FIRST_MS (not in a subshell: LPID must stay set)
  local t0 wid
  t0=$(now_ms)
  start "$@"
  wid=$(timeout 60 xdotool search --sync --onlyvisible --name "Talvex Launcher" | head -1 || true)
  while [ -z "$wid" ] || [ "$(import -window "$wid" -format %k info: 2>/dev/null || echo 0)" -le 2 ]; do
    if [ $(( $(now_ms) - t0 )) -gt 60000 ]; then
      echo "$1: no frame within 60 s; the launcher said:" >&2
      tail -n 20 "$WORK/launcher.err" >&2
      exit 1
    fi
    [ -n "$wid" ] || sleep 1
  done
  FIRST_MS=$(( $(now_ms) - t0 ))
}

stop() {
  kill "$LPID" 2>/dev/null || true; wait "$LPID" 2>/dev/null || true; LPID=""
  "$(dirname "$WINE64")/wineserver" -w 2>/dev/null || true
}

idle_cpu() {  # kind what [launcher arguments...]
  local kind=$1 what=$2 server="" hz a b s e
  shift 2
  first_frame_ms "$kind" "$@"
  sleep 2
  [ "$kind" = windows ] && server=$(wine_server_pid)
  hz=$(getconf CLK_TCK)
  a=$(ticks "$LPID"); s=$([ -n "$server" ] && ticks "$server" || echo 0)
  sleep 10
  b=$(ticks "$LPID"); e=$([ -n "$server" ] && ticks "$server" || echo 0)
  echo "$kind: idle $what CPU $(awk -v p=$((b - a)) -v s=$((e - s)) -v hz="$hz" \
    'BEGIN { printf "%.1f%% (program %.1f%%, Wine server %.1f%%)", (p + s) * 10 / hz, p * 10 / hz, s * 10 / hz }')"
  stop
}

for kind in ${KINDS:-linux windows}; do
  times=()
  for _ in $(seq "$RUNS"); do first_frame_ms "$kind"; times+=("$FIRST_MS"); stop; done
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (RUNS + 1) / 2 ))p")
  echo "$kind: start-up to first frame ${median} ms (median of $RUNS: ${times[*]})"

  idle_cpu "$kind" menu
  idle_cpu "$kind" "hosting lobby" host eduke32.exe -lobby-port "$LOBBY_PORT" -name Host
done
