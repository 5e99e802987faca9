#!/usr/bin/env bash
# Renders named scenes of the real launcher into docs/screenshots/NAME.png: each scene
# starts the program in a private Xvfb display (software rendering, every outside
# service off, a fresh working directory), plays its xdotool steps on the window as a
# player would, and takes the window's picture with ImageMagick's import.
#
#   tools/screenshots.sh            all scenes
#   tools/screenshots.sh menu ...   only the named ones
#
# A scene is one line in the table below: its name, then its steps, separated by ";".
# Steps: "click X Y" (window coordinates), "type TEXT", "key KEYS" (xdotool names),
# "wait MS".
set -euo pipefail
cd "$(dirname "$0")/.."

SCENES=(
  "menu|"
  "irc_settings|click 450 186"
  "credits|type vorpax; wait 300"
  "irc_lobby|click 450 186; click 170 362; wait 3000"
)
# Scenes that need a busy IRC server get one of their own (tools/irc_scene.sh).
IRC_SCENES=" irc_lobby "
source tools/irc_scene.sh
SCENE_ENV=()

BIN=${TALVEX_BIN:-build/talvex-launcher}
OUT=docs/screenshots
[ -x "$BIN" ] || { echo "build the launcher first ($BIN)" >&2; exit 1; }
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "missing $tool (see tools/packages.sh)" >&2; exit 1; }
done
mkdir -p "$OUT"
BIN=$(realpath "$BIN")

WORK=$(mktemp -d /tmp/talvex-shots-XXXXXX)
XPID=""
LPID=""
cleanup() {
  irc_scene_stop
  [ -n "$LPID" ] && kill "$LPID" 2>/dev/null && wait "$LPID" 2>/dev/null
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null && wait "$XPID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null)
XPID=$!
read -r -t 10 DISPLAY_NUMBER <&3 || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$DISPLAY_NUMBER"

play_step() {
  local wid=$1 verb=$2 rest=$3
  case "$verb" in
    click) xdotool mousemove --window "$wid" $rest click 1 ;;
    type) xdotool windowfocus "$wid" type --delay 20 "$rest" ;;
    key) xdotool windowfocus "$wid" key $rest ;;
    wait) sleep "$(awk "BEGIN { print $rest / 1000 }")" ;;
    "") ;;
    *) echo "unknown step: $verb" >&2; return 1 ;;
  esac
  sleep 0.15  # a widget acts in the frame that draws it
}

shoot() {
  local name=$1 steps=$2
  local dir="$WORK/$name"
  mkdir -p "$dir"
  (cd "$dir" && exec env -i PATH=/usr/bin:/bin HOME="$dir" DISPLAY="$DISPLAY" \
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
    TALVEX_PUBLIC_IP_V4= TALVEX_PUBLIC_IP_V6= TALVEX_RESOLVER_V4= TALVEX_RESOLVER_V6= \
    TALVEX_IRC_SERVER= TALVEX_IRC_PORT= TALVEX_WINE= TALVEX_UPNP=0 "${SCENE_ENV[@]}" "$BIN" >/dev/null 2>&1) &
  LPID=$!
  local wid
  wid=$(timeout 20 xdotool search --sync --pid "$LPID" --name "Talvex Launcher" | head -1)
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
  echo "$OUT/$name.png"
}

for entry in "${SCENES[@]}"; do
  name=${entry%%|*}
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  if [[ "$IRC_SCENES" == *" $name "* ]]; then
    irc_scene_start "$WORK"
    SCENE_ENV=(TALVEX_IRC_SERVER=127.0.0.1 "TALVEX_IRC_PORT=$IRC_SCENE_PORT")
  fi
  shoot "$name" "${entry#*|}"
  irc_scene_stop
  SCENE_ENV=()
done
