#!/usr/bin/env bash
# Renders named scenes of the real launcher into docs/screenshots/NAME.png: each scene
# starts the program in a private Xvfb display (software rendering, every outside
# service off, a fresh working directory), plays its xdotool steps on the window as a
# player would, and takes the window's picture with ImageMagick's import.
#
#   tools/screenshots.sh            all scenes
#   tools/screenshots.sh menu ...   only the named ones
#
# A scene is one line in the table below: "name|steps[|fixture[|environment]]".
# Steps, separated by ";": "click X Y" (window coordinates), "type TEXT", "key KEYS"
# (xdotool names), "wait MS". A fixture is a tools/NAME_scene.sh sourced here that
# defines NAME_start DIR (before the launcher starts) and NAME_stop (after the picture);
# the environment is extra NAME=VALUE words for the launcher, expanded after the fixture
# started (so they may use what it set, e.g. \$IRC_SCENE_PORT).
# A step "answer FILE" makes the next file dialog pick FILE, relative to the checkout.
set -euo pipefail
cd "$(dirname "$0")/.."

# The lobby scene hosts on a port of its own and has console players join it.
LOBBY_PORT=$(( 30000 + RANDOM % 20000 ))
FILES_PORT=$(( LOBBY_PORT + 1 ))
SCENES=(
  "menu|"
  "menu_windows|wait 5000|windows_scene|SDL_VIDEODRIVER=windows WINEPREFIX=\$WINDOWS_SCENE_PREFIX WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml="
  "host_settings|click 450 250"
  "join_settings|click 450 314"
  "lobby|click 450 250; click 150 257; key ctrl+a; type $LOBBY_PORT; click 190 573; wait 500; joiners $LOBBY_PORT Ann Bob Cyd Dee; wait 3000; click 280 513; type gl hf all; key Return; type map is e1l1, first to 20; key Return; wait 500|lobby_scene"
  "irc_settings|click 450 186"
  "credits|type vorpax; wait 300"
  "irc_lobby|click 450 186; click 200 197; key ctrl+a; type Neo; click 170 362; wait 3000|irc_scene|TALVEX_IRC_SERVER=127.0.0.1 TALVEX_IRC_PORT=\$IRC_SCENE_PORT"
  "args_editor|click 450 250; click 190 573; wait 800; answer examples/team_port_args.json; click 520 457; wait 800"
  "files_mark|click 450 250; click 150 257; key ctrl+a; type $FILES_PORT; click 190 573; wait 500; joiners $FILES_PORT Kai Lia Moe; wait 5000|files_scene|TALVEX_GRP_TABLE='10=Atomic 1.5,20=1.3D'"
  "bit_picker|click 450 250; click 190 573; wait 800; answer examples/team_port_args.json; click 520 457; wait 800; click 418 352; wait 300"
)

BIN=${TALVEX_BIN:-build/talvex-launcher}
OUT=docs/screenshots
[ -x "$BIN" ] || { echo "build the launcher first ($BIN)" >&2; exit 1; }
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "missing $tool (see tools/packages.sh)" >&2; exit 1; }
done
mkdir -p "$OUT"
BIN=$(realpath "$BIN")
for fixture in tools/*_scene.sh; do
  [ -e "$fixture" ] && source "$fixture"
done

# A fixture may run another launcher build for its scene: LAUNCH_BIN, started through
# LAUNCH_RUNNER when set (the Windows exe under Wine).
LAUNCH_RUNNER=""
LAUNCH_BIN=""
WORK=$(mktemp -d /tmp/talvex-shots-XXXXXX)
XPID=""
LPID=""
FIXTURE=""
JOINER_PIDS=()
cleanup() {
  set +e  # a child that already ended must not stop the rest of the cleaning up
  [ -n "$FIXTURE" ] && { "${FIXTURE}_stop" || true; }
  for pid in "${JOINER_PIDS[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  [ -n "$LPID" ] && kill "$LPID" 2>/dev/null && wait "$LPID" 2>/dev/null
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null && wait "$XPID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

source tools/private_display.sh
private_display_start || exit 1

# Console players joining the window's lobby on loopback: "joiners PORT NAME...".
start_joiners() {
  local port=$1 name
  shift
  for name in "$@"; do
    mkdir -p "$WORK/joiner-$name"
    (cd "$WORK/joiner-$name" && exec env -i PATH=/usr/bin:/bin HOME="$WORK/joiner-$name" \
      SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TALVEX_PUBLIC_IP_V4= TALVEX_PUBLIC_IP_V6= \
      TALVEX_RESOLVER_V4= TALVEX_RESOLVER_V6= TALVEX_IRC_SERVER= TALVEX_IRC_PORT= TALVEX_WINE= \
      TALVEX_UPNP=0 TALVEX_LAN=0 "$BIN" join "127.0.0.1:$port" duke3d -name "$name" </dev/null >/dev/null 2>&1) &
    JOINER_PIDS+=($!)
  done
}

play_step() {
  local wid=$1 verb=$2 rest=$3
  case "$verb" in
    click) xdotool mousemove --window "$wid" $rest click 1 ;;
    type) xdotool windowfocus "$wid" type --delay 20 "$rest" ;;
    key) xdotool windowfocus "$wid" key $rest ;;
    wait) sleep "$(awk "BEGIN { print $rest / 1000 }")" ;;
    joiners) start_joiners $rest ;;
    answer) printf '#!/bin/sh\necho "%s"\n' "$(realpath "$rest")" >"$dir/dialog.sh"
      chmod +x "$dir/dialog.sh" ;;
    "") ;;
    *) echo "unknown step: $verb" >&2; return 1 ;;
  esac
  sleep 0.15  # a widget acts in the frame that draws it
}

shoot() {
  local name=$1 steps=$2 fixture=$3 environment=$4
  local dir="$WORK/$name"
  mkdir -p "$dir"
  FIXTURE=""
  if [ -n "$fixture" ]; then
    "${fixture}_start" "$dir"
    FIXTURE=$fixture
  fi
  local extra=()
  [ -n "$environment" ] && eval "extra=($environment)"
  local program=("$BIN")
  [ -n "$LAUNCH_BIN" ] && program=(${LAUNCH_RUNNER:+"$LAUNCH_RUNNER"} "$LAUNCH_BIN")
  (cd "$dir" && exec env -i PATH=/usr/bin:/bin HOME="$dir" DISPLAY="$DISPLAY" \
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
    TALVEX_PUBLIC_IP_V4= TALVEX_PUBLIC_IP_V6= TALVEX_RESOLVER_V4= TALVEX_RESOLVER_V6= \
    TALVEX_IRC_SERVER= TALVEX_IRC_PORT= TALVEX_WINE= TALVEX_UPNP=0 TALVEX_LAN=0 "${extra[@]}" \
    TALVEX_DIALOG="$dir/dialog.sh" "${program[@]}" >/dev/null 2>&1) &
  LPID=$!
  local wid
  # Wine's window carries the Windows program's pid, not the runner's.
  local by_pid=(--pid "$LPID")
  [ -n "$LAUNCH_RUNNER" ] && by_pid=()
  wid=$(timeout 60 xdotool search --sync "${by_pid[@]}" --name "Talvex Launcher" | head -1)
  [ -n "$wid" ] || { echo "$name: no window" >&2; return 1; }
  sleep 0.3
  local step verb rest
  IFS=';' read -ra parts <<<"$steps"
  for step in "${parts[@]}"; do
    step=$(echo "$step" | sed 's/^ *//; s/ *$//')
    verb=${step%% *}
    rest=""
    [ "$verb" != "$step" ] && rest=${step#* }
    play_step "$wid" "$verb" "$rest"
  done
  xdotool mousemove 1279 799  # no hover highlight left from the steps
  sleep 0.2
  import -window "$wid" "$OUT/$name.png"
  kill "$LPID"
  wait "$LPID" 2>/dev/null || true
  LPID=""
  [ -n "$FIXTURE" ] && { "${FIXTURE}_stop" || true; }
  FIXTURE=""
  echo "$OUT/$name.png"
}

for entry in "${SCENES[@]}"; do
  name=${entry%%|*}
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  IFS='|' read -r _ steps fixture environment <<<"$entry"
  shoot "$name" "$steps" "$fixture" "$environment"
done
