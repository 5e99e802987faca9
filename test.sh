#!/usr/bin/env bash
# Installs what is missing, builds, runs every test (plain, then the unit tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of every fuzz
# harness) and ends with one summary line.
set -uo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
ensure_packages $RUN_PACKAGES $TEST_PACKAGES || { echo "summary: 0 passed, 1 failed"; exit 1; }

# No test may reach an outside service: every service setting points nowhere.
export TALVEX_PUBLIC_IP_V4="" TALVEX_PUBLIC_IP_V6="" TALVEX_RESOLVER_V4="" TALVEX_RESOLVER_V6=""
export TALVEX_IRC_SERVER="" TALVEX_IRC_PORT="" TALVEX_WINE="" TALVEX_UPNP=0
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

jobs=$(nproc)
passed=0
failed=0

build() {  # dir, cmake options...
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >"$dir.configure.log" 2>&1 &&
    cmake --build "$dir" -j"$jobs" >"$dir.build.log" 2>&1 ||
    { echo "BUILD FAILED ($dir):"; tail -n 40 "$dir.build.log" "$dir.configure.log" 2>/dev/null; return 1; }
}

run_gtest() {  # label, binary, extra args...
  local label=$1 bin=$2; shift 2
  local out; out=$(mktemp)
  echo "== $label"
  "$bin" --gtest_brief=1 "$@" 2>&1 | tee "$out" | grep -E '^\[  (FAILED|PASSED|SKIPPED) ' | sort -u
  local rc=${PIPESTATUS[0]}
  local p f
  p=$(grep -oE '^\[  PASSED  \] [0-9]+' "$out" | grep -oE '[0-9]+$' || echo 0)
  f=$(grep -oE '^\[  FAILED  \] [0-9]+ test' "$out" | grep -oE '[0-9]+' || echo 0)
  [ -z "$p" ] && p=0
  [ -z "$f" ] && f=0
  if [ "$rc" -ne 0 ] && [ "$f" -eq 0 ]; then
    echo "$label: runner exited $rc"; tail -n 30 "$out"; f=1
  fi
  passed=$((passed + p)); failed=$((failed + f))
  rm -f "$out"
}

mkdir -p build build-asan build-fuzz
if build build -DCMAKE_BUILD_TYPE=RelWithDebInfo; then
  run_gtest "tests" build/talvex_tests
else
  failed=$((failed + 1))
fi

if build build-asan -DCMAKE_BUILD_TYPE=Debug -DTALVEX_SANITIZE=ON; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_gtest "unit tests under ASan+UBSan" build-asan/talvex_tests --gtest_filter='-E2e*'
else
  failed=$((failed + 1))
fi

if build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_FUZZ=ON \
     -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14; then
  fuzz_seconds=${TALVEX_FUZZ_SECONDS:-15}
  for h in build-fuzz/*_fuzz; do
    [ -x "$h" ] || continue
    name=$(basename "$h")
    corpus=fuzz/corpus/${name%_fuzz}
    work=$(mktemp -d)
    [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
    if "$h" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$work" >"build-fuzz/$name.log" 2>&1; then
      echo "fuzz $name: ok (${fuzz_seconds}s)"; passed=$((passed + 1))
    else
      echo "fuzz $name: FAILED"; tail -n 30 "build-fuzz/$name.log"; failed=$((failed + 1))
    fi
    rm -rf "$work"
  done
else
  failed=$((failed + 1))
fi

echo "summary: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
