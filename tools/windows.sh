#!/usr/bin/env bash
# Builds the Windows x86-64 launcher on this Debian machine and packs it into
# dist/talvex-launcher-<version>-win64.zip (portable: a portable.txt beside the exe keeps
# every file in the working folder) and dist/talvex-launcher-<version>-win64-setup.exe
# (the per-user installer, made with NSIS from res/windows/talvex-launcher.nsi):
#
#   tools/windows.sh            the exe, the Windows test programs, the zip and the setup
#
# It installs the cross toolchain (mingw-w64, posix thread model: the win32 model has no
# std::mutex in GCC 12), Wine for the tests and zip; builds SDL2, FreeType, SDL2_ttf,
# SDL2_mixer, miniupnpc and GoogleTest from Debian's source packages into build-win/deps/
# (one stamp per library, so a second run with nothing changed only rebuilds the
# launcher, which is up to date in seconds); then builds the launcher statically into
# build-win/ and packs the zip. The build's errors are shown when it fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
ROOT=$(pwd)
source tools/packages.sh
source tools/build.sh

OUT=build-win
DEPS=$ROOT/$OUT/deps
PREFIX=$DEPS/prefix
TOOLCHAIN=$ROOT/cmake/mingw-w64-x86_64.cmake
JOBS=2

sudo_cmd() { if [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi; }

# apt-get source needs deb-src entries; they are added for the same archives and suites
# as the machine's own deb entries (deb822 .sources files and one-line .list files).
ensure_deb_src() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    if grep -qE '^[[:space:]]*deb-src[[:space:]]|^Types:.*deb-src' "$f"; then return 0; fi
  done
  local target=/etc/apt/sources.list.d/talvex-deb-src.sources
  echo "adding deb-src entries ($target)"
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -e "$f" ] || continue
      # Each deb stanza again, as deb-src.
      awk 'BEGIN { RS = ""; ORS = "\n\n" }
           /(^|\n)Types:[^\n]*deb/ && !/(^|\n)Enabled: *no/ {
             sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -e "$f" ] || continue
      grep -E '^[[:space:]]*deb[[:space:]]' "$f" | sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' |
        awk '{ print "# from a one-line entry\nTypes: deb-src\nURIs: " $2 "\nSuites: " $3 "\nComponents: " substr($0, index($0, $4)) "\n" }'
    done
  } | sudo_cmd tee "$target" >/dev/null
  sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get update -qq
}

# The source of Debian package PKG, unpacked once under build-win/deps/src; prints its
# folder.
source_dir() {
  local pkg=$1 dir
  dir=$(find "$DEPS/src" -mindepth 1 -maxdepth 1 -type d -name "$pkg-[0-9]*" 2>/dev/null | sort | tail -1)
  if [ -z "$dir" ]; then
    ensure_deb_src >&2
    mkdir -p "$DEPS/src"
    (cd "$DEPS/src" && apt-get source -qq "$pkg" >"$DEPS/src/$pkg.log" 2>&1) ||
      { tail -n 20 "$DEPS/src/$pkg.log" >&2; return 1; }
    dir=$(find "$DEPS/src" -mindepth 1 -maxdepth 1 -type d -name "$pkg-[0-9]*" | sort | tail -1)
  fi
  echo "$dir"
}

# dep NAME DEBIAN_SOURCE_PACKAGE [SUBDIR] -- CMAKE_OPTIONS...: configures, builds and
# installs one library into the prefix, unless its stamp says it is there already, built
# the same way from the same source.
dep() {
  local name=$1 pkg=$2 sub=""
  shift 2
  if [ "$1" != "--" ]; then sub=$1; shift; fi
  shift
  local stamp=$DEPS/stamps/$name src recipe
  src=$(source_dir "$pkg") || return 1
  recipe="$(basename "$src") $(sha1sum "$TOOLCHAIN" | cut -c1-12) $*"
  if [ -e "$stamp" ] && [ "$(cat "$stamp")" = "$recipe" ]; then return 0; fi
  echo "== building $name ($(basename "$src"))"
  local bdir=$DEPS/build/$name log=$DEPS/build/$name.log
  use_compiler_cache
  rm -rf "$bdir"
  mkdir -p "$bdir" "$DEPS/stamps"
  if ! { cmake -S "$src/$sub" -B "$bdir" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
           -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
           -DTALVEX_DEPS_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF "${COMPILER_CACHE[@]}" "$@" &&
         cmake --build "$bdir" -j"$JOBS" && cmake --install "$bdir"; } >"$log" 2>&1; then
    echo "BUILD FAILED ($name), log $log:"
    grep -E -B2 -A5 'error|Error' "$log" | head -n 60
    return 1
  fi
  echo "$recipe" >"$stamp"
}

build_deps() {
  # Only what the launcher uses: no tests, samples or codecs beyond MP3.
  dep sdl2 libsdl2 -- -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
    -DSDL_HIDAPI=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF \
    -DSDL_MISC=OFF -DSDL_FILESYSTEM=ON -DSDL_VULKAN=OFF &&
  dep freetype freetype -- -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON &&
  dep sdl2_ttf libsdl2-ttf -- -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF &&
  dep sdl2_mixer libsdl2-mixer -- -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS= -DSDL2MIXER_WAVPACK=OFF \
    -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF &&
  dep miniupnpc miniupnpc -- -DUPNPC_BUILD_STATIC=ON -DUPNPC_BUILD_SHARED=OFF \
    -DUPNPC_BUILD_TESTS=OFF -DUPNPC_BUILD_SAMPLE=OFF &&
  dep googletest googletest -- -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
}

version() { sed -n 's/^project(TalvexLauncher VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt; }

# The launcher, the stand-in game and the unit tests, static, into build-win/.
build_launcher() {
  build "$OUT" all -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DTALVEX_DEPS_PREFIX="$PREFIX" \
    -DCMAKE_BUILD_TYPE=Release -DTALVEX_TESTS=ON &&
  # The window tests run in this folder under Wine, whose fonts folder is empty: they find
  # the font beside them, as the zip's exe does.
  cp /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf "$OUT/font.ttf"
}

# The exe must need no DLL beyond those every Windows has.
check_no_extra_dll() {
  local dlls program
  for program in talvex-launcher.exe talvex-launcher.com; do
    dlls=$(x86_64-w64-mingw32-objdump -p "$OUT/$program" | sed -n 's/^\tDLL Name: //p' |
      grep -viE '^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|imm32|winmm|version|setupapi|cfgmgr32|ws2_32|iphlpapi|bcrypt|comdlg32|msvcrt|ucrtbase|api-ms-win-.*|shlwapi|uuid|dinput8|dxgi|hid|rpcrt4|secur32|crypt32)\.dll$' || true)
    if [ -n "$dlls" ]; then
      echo "$program needs DLLs that are not part of Windows: $dlls"
      return 1
    fi
  done
}

# dist/talvex-launcher-<version>-win64.zip: the exe with talvex-launcher.com beside it (the
# console entry cmd.exe and PowerShell run for the bare name), README.txt (the player's
# part of the README as plain text), the examples, font.ttf and the licences of what is
# bundled.
package() {
  local v name stage
  v=$(version)
  name=talvex-launcher-$v-win64
  stage=$OUT/stage/$name
  rm -rf "$OUT/stage"
  mkdir -p "$stage/licenses" dist
  cp "$OUT/talvex-launcher.exe" "$OUT/talvex-launcher.com" "$stage/"
  x86_64-w64-mingw32-strip "$stage/talvex-launcher.exe" "$stage/talvex-launcher.com"
  player_readme | sed 's/$/\r/' >"$stage/README.txt"
  cp -r examples "$stage/examples"
  cp /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf "$stage/font.ttf"
  printf 'This file keeps Talvex Launcher portable: settings and maps stay in the folder it\r\nis started from. Delete it to keep them in your user folders instead.\r\n' \
    >"$stage/portable.txt"
  cp /usr/share/doc/fonts-dejavu-core/copyright "$stage/licenses/DejaVu.txt"
  cp "$(source_dir libsdl2)/LICENSE.txt" "$stage/licenses/SDL2.txt"
  cp "$(source_dir libsdl2-ttf)/LICENSE.txt" "$stage/licenses/SDL2_ttf.txt"
  cp "$(source_dir libsdl2-mixer)/LICENSE.txt" "$stage/licenses/SDL2_mixer.txt"
  cat "$(source_dir libsdl2-mixer)/src/codecs/dr_libs/LICENSE" >>"$stage/licenses/SDL2_mixer.txt" 2>/dev/null || true
  cp "$(source_dir freetype)/docs/FTL.TXT" "$stage/licenses/FreeType.txt"
  cp "$(source_dir miniupnpc)/LICENSE" "$stage/licenses/miniupnpc.txt"
  rm -f "dist/$name.zip"
  (cd "$OUT/stage" && zip -qr9 -X "../../dist/$name.zip" "$name")
  echo "dist/$name.zip"
  installer "$v" "$stage"
}

# dist/talvex-launcher-<version>-win64-setup.exe from the zip's files without portable.txt.
installer() {
  local v=$1 stage=$2 out log
  out=$ROOT/dist/talvex-launcher-$v-win64-setup.exe
  log=$OUT/installer.log
  if ! makensis -V2 -DVERSION="$v" -DSTAGE="$ROOT/$stage" -DICON="$ROOT/$OUT/talvex.ico" \
    -DOUTFILE="$out" res/windows/talvex-launcher.nsi >"$log" 2>&1; then
    echo "the installer failed to build ($log):"
    tail -n 20 "$log"
    return 1
  fi
  echo "dist/$(basename "$out") ($(du -k "$out" | cut -f1) KiB)"
}

# The README's sections for whoever builds, tests or measures the program; README.txt
# leaves them out.
DEVELOPER_SECTIONS='Two commands|Building for Windows|Tests|Reading a test run|Layout'

# README.txt: every other section of README.md, as plain text.
player_readme() {
  local title
  title="Talvex Launcher $(version) for Windows"
  echo "$title"
  echo "${title//?/=}"
  awk -v developer="$DEVELOPER_SECTIONS" -f tools/readme_text.awk README.md
}

main() {
  local t0=$SECONDS
  ensure_packages $WIN_PACKAGES
  build_deps
  build_launcher
  check_no_extra_dll
  package
  echo "tools/windows.sh: done in $((SECONDS - t0)) s"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then main "$@"; fi
