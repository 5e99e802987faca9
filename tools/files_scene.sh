# Players running other game files, for the players panel's marks; sourced by
# tools/screenshots.sh. The window's DUKE3D.GRP is 10 bytes (named "Atomic 1.5" through
# TALVEX_GRP_TABLE); Kai's is another release (20 bytes), Lia's the same file, Moe has none.
#
#   files_scene_start WORKDIR   puts the files in place (the window's and the joiners')
#   files_scene_stop            nothing to end

files_scene_start() {
  local dir=$1 work
  work=$(dirname "$dir")
  printf 'gggggggggg' >"$dir/DUKE3D.GRP"
  mkdir -p "$work/joiner-Kai" "$work/joiner-Lia" "$work/joiner-Moe"
  printf 'kkkkkkkkkkkkkkkkkkkk' >"$work/joiner-Kai/DUKE3D.GRP"
  printf 'gggggggggg' >"$work/joiner-Lia/DUKE3D.GRP"
}

files_scene_stop() { :; }
