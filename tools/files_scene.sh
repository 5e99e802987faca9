# Players running other game files, for the players panel's marks; sourced by
# tools/screenshots.sh. The window's DUKE3D.GRP is 10 bytes (named "Atomic 1.5" through
# TALVEX_GRP_TABLE); Kai's is another release (20 bytes), Lia's the same file, Moe has none.
# Everyone has the same executable (scene_game_files, tools/lobby_scene.sh).
#
#   files_scene_start WORKDIR   puts the files in place (the window's and the joiners')
#   files_scene_stop            nothing to end

files_scene_start() {
  local dir=$1 work name
  work=$(dirname "$dir")
  printf 'gggggggggg' >"$dir/DUKE3D.GRP"
  mkdir -p "$work/joiner-Kai" "$work/joiner-Lia" "$work/joiner-Moe"
  printf 'kkkkkkkkkkkkkkkkkkkk' >"$work/joiner-Kai/DUKE3D.GRP"
  printf 'gggggggggg' >"$work/joiner-Lia/DUKE3D.GRP"
  scene_game_files "$dir" duke3d_w32.exe
  for name in Kai Lia Moe; do scene_game_files "$work/joiner-$name" duke3d; done
  rm -f "$work/joiner-Moe/DUKE3D.GRP"
}

files_scene_stop() { :; }
