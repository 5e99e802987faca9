# One way to build, shared by run.sh, test.sh and tools/fuzz.sh (sourced). The build's own
# progress lines are shown; everything else goes to DIR/build.log.

# Options of the fuzz build: libFuzzer needs clang.
FUZZ_CMAKE_OPTIONS="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_FUZZ=ON -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14"

# Sets COMPILER_CACHE to the CMake options that compile through ccache, when the machine
# has it (none otherwise). Paths inside the checkout (this folder) count relative to it, so
# a clone in another folder finds what an earlier one compiled.
use_compiler_cache() {
  COMPILER_CACHE=()
  if command -v ccache >/dev/null; then
    COMPILER_CACHE=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=$PWD
  fi
}

# build DIR TARGET CMAKE_OPTIONS... (TARGET "all" builds everything)
build() {
  local dir=$1 target=$2
  shift 2
  use_compiler_cache
  mkdir -p "$dir"
  echo "== building $dir"
  if ! cmake -S . -B "$dir" "${COMPILER_CACHE[@]}" "$@" >"$dir/configure.log" 2>&1; then
    echo "BUILD FAILED ($dir): configuration"
    tail -n 40 "$dir/configure.log"
    return 1
  fi
  cmake --build "$dir" -j"$(nproc)" --target "$target" 2>&1 | tee "$dir/build.log" |
    grep --line-buffered -E '^\[ *[0-9]+%\]|^\[[0-9]+/[0-9]+\]'
  if [ "${PIPESTATUS[0]}" -ne 0 ]; then
    echo "BUILD FAILED ($dir):"
    grep -E -A5 'error|Error' "$dir/build.log" | head -n 60
    return 1
  fi
}
