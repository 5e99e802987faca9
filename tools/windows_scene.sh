# The Windows build's window for screenshots, sourced by tools/screenshots.sh: the scene's
# launcher is build-win/talvex-launcher.exe under wine64 (Wine draws into the same Xvfb
# display), with font.ttf beside it as the zip ships it, since Wine's fonts folder is
# empty.
#
#   windows_scene_start WORKDIR   sets LAUNCH_RUNNER and LAUNCH_BIN for the next launcher
#   windows_scene_stop            waits for Wine's server to end

WINDOWS_SCENE_PREFIX=""

windows_scene_start() {
  local dir=$1 exe=build-win/talvex-launcher.exe
  [ -e "$exe" ] || { echo "build the Windows launcher first (tools/windows.sh)" >&2; return 1; }
  WINDOWS_SCENE_PREFIX=${WINEPREFIX:-$(realpath build-win)/wine}
  [ -e "$WINDOWS_SCENE_PREFIX/system.reg" ] || {
    echo "no Wine prefix in $WINDOWS_SCENE_PREFIX (./test.sh makes it)" >&2; return 1; }
  cp /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf "$dir/font.ttf"
  LAUNCH_RUNNER=/usr/lib/wine/wine64
  LAUNCH_BIN=$(realpath "$exe")
}

windows_scene_stop() {
  LAUNCH_RUNNER=""
  LAUNCH_BIN=""
  WINEPREFIX=$WINDOWS_SCENE_PREFIX /usr/lib/wine/wineserver -w 2>/dev/null || true
}
