#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the launcher with the
# arguments given.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
source tools/build.sh
ensure_packages $RUN_PACKAGES
build build talvex-launcher -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_TESTS=OFF
exec build/talvex-launcher "$@"
