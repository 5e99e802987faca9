#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the launcher with the
# arguments given.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
ensure_packages $RUN_PACKAGES
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target talvex-launcher
exec build/talvex-launcher "$@"
