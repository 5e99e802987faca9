#!/usr/bin/env bash
# Installs what is missing, builds, runs every test (plain, then builds every benchmark
# without running it, then the unit tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of every fuzz
# harness, then the Windows build with its tests under Wine), checks the run left the repository as it found it, lists the skipped tests
# with their reasons and ends with one summary line.
set -uo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
source tools/build.sh
ensure_packages $RUN_PACKAGES $TEST_PACKAGES $DEB_PACKAGES || { echo "summary: 0 passed, 1 failed, 0 skipped"; exit 1; }

# No test may reach an outside service: every service setting points nowhere.
export TALVEX_PUBLIC_IP_V4="" TALVEX_PUBLIC_IP_V6="" TALVEX_RESOLVER_V4="" TALVEX_RESOLVER_V6=""
export TALVEX_IRC_SERVER="" TALVEX_IRC_PORT="" TALVEX_WINE="" TALVEX_UPNP=0 TALVEX_LAN=0
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# Only a hang guard: a test binary still running after this is stopped and counted failed.
RUN_CEILING_SECONDS=${TALVEX_RUN_CEILING_SECONDS:-3600}
passed=0
failed=0
skipped=0
skip_lines=()

# The files git sees, ignored ones too, except the build folders and the Windows zip.
tree_state() {
  git status --porcelain --ignored --untracked-files=all 2>/dev/null |
    grep -vE '^.. "?(build[^/]*|dist)(/|$)' | sort
}
in_git=0
git rev-parse --is-inside-work-tree >/dev/null 2>&1 && in_git=1
tree_before=$(tree_state)

# Debian's wine package keeps its 64-bit loader out of PATH.
WINE64=/usr/lib/wine/wine64

run_gtest() {  # label, binary (a .exe runs under Wine), extra args...
  local label=$1 bin=$2
  shift 2
  local log=$bin.log
  echo "== $label"
  case $bin in
    # In its own folder, where tools/windows.sh put the font the window tests need.
    *.exe) (cd "$(dirname "$bin")" &&
      exec timeout --signal=ABRT "$RUN_CEILING_SECONDS" "$WINE64" "./$(basename "$bin")" "$@") >"$log" 2>&1 ;;
    *) timeout --signal=ABRT "$RUN_CEILING_SECONDS" "$bin" "$@" >"$log" 2>&1 ;;
  esac
  local rc=$?
  local line p=0 f=1 s=0
  while IFS= read -r line; do
    case $line in
      SKIP$'\t'*) IFS=$'\t' read -r _ name reason <<<"$line"; skip_lines+=("  $name ($label): $reason") ;;
      COUNTS\ *) read -r _ p f s <<<"$line" ;;
      *) echo "$line" ;;
    esac
  done < <(awk -v label="$label" -v rc="$rc" -f tools/gtest_report.awk "$log")
  echo "$label: $p passed, $f failed, $s skipped (log $log)"
  passed=$((passed + p)); failed=$((failed + f)); skipped=$((skipped + s))
}

# TlsStreamServer.* talk to TLS servers that E2eTlsSession and E2eWindowsTls start and
# name to them in a run of their own; by themselves they only skip.
PLAIN_OPTIONS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_TESTS=ON -DTALVEX_BENCH=ON)
if build build talvex_tests "${PLAIN_OPTIONS[@]}"; then
  run_gtest "tests" build/talvex_tests --gtest_filter='-E2eWindows*:TlsStreamServer.*'
else
  failed=$((failed + 1))
fi

# Every benchmark is built (none is run here: they take minutes and measure, not check),
# so one that no longer compiles or links is a counted failure of the run.
if build build benchmarks "${PLAIN_OPTIONS[@]}"; then
  echo "benchmarks: all built"
  passed=$((passed + 1))
else
  failed=$((failed + 1))
fi

# A script test: 0 passed, 77 skipped (its last line says why), anything else failed.
run_script_test() {  # label, command...
  local label=$1 started=$SECONDS
  shift
  echo "== $label"
  local out rc
  out=$("$@" 2>&1)
  rc=$?
  echo "$out"
  echo "($label took $((SECONDS - started)) s)"
  case $rc in
    0) passed=$((passed + 1)) ;;
    77) skipped=$((skipped + 1)); skip_lines+=("  $label: $(echo "$out" | tail -n 1)") ;;
    *) failed=$((failed + 1)) ;;
  esac
}

# The Debian package: built (lintian clean), installed, run, removed.
run_script_test "Debian package build and lintian" tools/deb.sh
deb=$(ls dist/talvex-launcher_*.deb 2>/dev/null | head -n 1)
if [ -n "$deb" ]; then
  run_script_test "Debian package install test" tools/deb_test.sh "$deb"
fi

if build build-asan all -DCMAKE_BUILD_TYPE=Debug -DTALVEX_SANITIZE=ON -DTALVEX_TESTS=ON; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_gtest "unit tests under ASan+UBSan" build-asan/talvex_tests --gtest_filter='-E2e*:TlsStreamServer.*'
else
  failed=$((failed + 1))
fi

# shellcheck disable=SC2086
if build build-fuzz all $FUZZ_CMAKE_OPTIONS; then
  # As many harnesses at a time as there are cores: each still has a core for its seconds.
  fuzz_names=()
  for src in fuzz/*_fuzz.cpp; do fuzz_names+=("$(basename "$src" _fuzz.cpp)"); done
  fuzz_at_once=$(nproc 2>/dev/null || echo 1)
  for ((i = 0; i < ${#fuzz_names[@]}; i += fuzz_at_once)); do
    fuzz_pids=()
    for name in "${fuzz_names[@]:i:fuzz_at_once}"; do
      tools/fuzz.sh --check "$name" "${TALVEX_FUZZ_SECONDS:-15}" >"build-fuzz/$name.check" 2>&1 &
      fuzz_pids+=("$!")
    done
    j=0
    for name in "${fuzz_names[@]:i:fuzz_at_once}"; do
      if wait "${fuzz_pids[j]}"; then
        passed=$((passed + 1))
      else
        failed=$((failed + 1))
      fi
      cat "build-fuzz/$name.check"
      j=$((j + 1))
    done
  done
else
  failed=$((failed + 1))
fi

# The Windows build, cross-compiled, and its tests under Wine (headless, in a prefix under
# build-win/ made once and reused): the unit tests built for Windows, then the end-to-end
# tests in which the Linux test binary plays matches between the Windows exe and Linux
# launchers. A failed build is a counted failure with its errors shown.
export WINEPREFIX=$PWD/build-win/wine WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
mkdir -p build-win
windows_started=$SECONDS
if tools/windows.sh 2>&1 | tee build-win/windows.log; [ "${PIPESTATUS[0]}" -eq 0 ]; then
  echo "(tools/windows.sh took $((SECONDS - windows_started)) s)"
  if [ ! -e "$WINEPREFIX/system.reg" ]; then
    echo "== making the Wine prefix ($WINEPREFIX)"
    DISPLAY="" "$WINE64" wineboot -i >build-win/wineboot.log 2>&1 || true
    # Wine's server writes the registry files only when it ends.
    /usr/lib/wine/wineserver -w 2>/dev/null || true
  fi
  if [ -e "$WINEPREFIX/system.reg" ]; then
    run_gtest "Windows unit tests under Wine" build-win/talvex_tests.exe --gtest_filter='-TlsStreamServer.*'
    run_gtest "Windows end-to-end under Wine" build/talvex_tests --gtest_filter='E2eWindows*'
    run_script_test "Windows installer under Wine" tools/windows_install_test.sh \
      "$(ls dist/talvex-launcher-*-win64-setup.exe | head -n 1)"
  else
    echo "FAILED: Wine could not make its prefix (build-win/wineboot.log):"
    tail -n 20 build-win/wineboot.log
    failed=$((failed + 1))
  fi
  /usr/lib/wine/wineserver -w 2>/dev/null || true
else
  echo "FAILED: the Windows build (build-win/windows.log)"
  failed=$((failed + 1))
fi
echo "(the Windows section took $((SECONDS - windows_started)) s)"

if [ "$in_git" -eq 1 ]; then
  appeared=$(comm -13 <(echo "$tree_before") <(tree_state))
  if [ -n "$appeared" ]; then
    echo "FAILED: the run changed the repository:"
    echo "$appeared" | sed 's/^/  /'
    failed=$((failed + 1))
  fi
else
  echo "(not a git checkout: the check that tests leave the repository alone did not run)"
fi

if [ ${#skip_lines[@]} -gt 0 ]; then
  echo "skipped:"
  printf '%s\n' "${skip_lines[@]}"
fi
echo "summary: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
