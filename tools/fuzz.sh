#!/usr/bin/env bash
# tools/fuzz.sh [--check] NAME SECONDS
# Runs the fuzz harness fuzz/NAME_fuzz.cpp for SECONDS on a copy of its seed folder
# fuzz/corpus/NAME. A finding (crash, sanitizer report, leak, hang) fails the run and the
# input that caused it is kept as build-fuzz/findings/NAME-*. Without --check the inputs
# that reached new code are then merged back into fuzz/corpus/NAME (-merge=1), ready to
# commit; test.sh uses --check, which leaves the repository as it was.
set -uo pipefail
cd "$(dirname "$0")/.."
source tools/build.sh

merge=1
if [ "${1:-}" = "--check" ]; then
  merge=0
  shift
fi
name=${1:-}
seconds=${2:-60}
if [ -z "$name" ]; then
  echo "usage: tools/fuzz.sh [--check] NAME SECONDS   (NAME: $(cd fuzz && ls ./*_fuzz.cpp | sed 's|./||; s|_fuzz.cpp||' | tr '\n' ' '))"
  exit 2
fi
harness=build-fuzz/${name}_fuzz
corpus=fuzz/corpus/$name
if [ ! -d "$corpus" ]; then
  echo "fuzz $name: FAILED: no seed folder $corpus"
  exit 1
fi
if [ "$merge" -eq 1 ]; then
  # shellcheck disable=SC2086
  build build-fuzz "${name}_fuzz" $FUZZ_CMAKE_OPTIONS || exit 1
fi

# The harness and its scratch files (TMPDIR) live in one folder that always goes.
work=$(mktemp -d /tmp/talvex-fuzz-run-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" build-fuzz/findings
cp -r "$corpus"/. "$work/corpus"/
log=build-fuzz/$name.log
if ! TMPDIR=$work "$harness" -max_total_time="$seconds" -print_final_stats=0 \
     -artifact_prefix="build-fuzz/findings/$name-" "$work/corpus" >"$log" 2>&1; then
  echo "fuzz $name: FAILED (finding kept in build-fuzz/findings/, log $log)"
  grep -E -m1 -B2 -A12 'ERROR|runtime error|deadly signal|Test unit written' "$log" || tail -n 30 "$log"
  exit 1
fi
if [ "$merge" -eq 1 ]; then
  before=$(find "$corpus" -type f | wc -l)
  TMPDIR=$work "$harness" -merge=1 "$corpus" "$work/corpus" >>"$log" 2>&1 || {
    echo "fuzz $name: merge FAILED (log $log)"
    exit 1
  }
  after=$(find "$corpus" -type f | wc -l)
  echo "fuzz $name: ok (${seconds}s); $((after - before)) new inputs merged into $corpus"
else
  echo "fuzz $name: ok (${seconds}s)"
fi
