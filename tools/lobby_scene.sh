# Game files for the lobby scene's players, so that their rows show a lobby ready to play
# rather than missing games; sourced by tools/screenshots.sh. The window runs
# duke3d_w32.exe (the start value of the executable), the console players "duke3d", with
# the same bytes, each beside a DUKE3D.GRP.
#
#   lobby_scene_start WORKDIR   puts the files in place (the window's and the joiners')
#   lobby_scene_stop            nothing to end

# scene_game_files DIR EXE: a stand-in executable and DUKE3D.GRP in DIR.
scene_game_files() {
  mkdir -p "$1"
  printf '#!/bin/sh\nexit 0\n' >"$1/$2"
  chmod +x "$1/$2"
  [ -e "$1/DUKE3D.GRP" ] || printf 'gggggggggg' >"$1/DUKE3D.GRP"
}

lobby_scene_start() {
  local dir=$1 work name
  work=$(dirname "$dir")
  scene_game_files "$dir" duke3d_w32.exe
  for name in Ann Bob Cyd Dee; do scene_game_files "$work/joiner-$name" duke3d; done
}

lobby_scene_stop() { :; }
