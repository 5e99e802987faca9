#!/usr/bin/env bash
# tools/deb.sh: builds dist/talvex-launcher_<version>-1_<arch>.deb with debhelper from the
# debian/ folder, in a copy of the checkout under build-deb/ (the package build writes
# into its source tree, which must not be this one), then runs lintian on it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/packages.sh
source tools/build.sh
ensure_packages $RUN_PACKAGES $DEB_PACKAGES

work=build-deb/src
rm -rf build-deb
mkdir -p "$work" dist
# The tracked files and those about to be (a working copy's changes too), never builds.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard | grep -zvE '^(build[^/]*|dist)/' |
    xargs -0 cp --parents -t "$work"
else
  tar --exclude='./build*' --exclude=./dist -cf - . | tar -xf - -C "$work"
fi
use_compiler_cache
extra=""
if [ ${#COMPILER_CACHE[@]} -gt 0 ]; then
  extra="${COMPILER_CACHE[*]}"
  export CCACHE_BASEDIR=$PWD/$work
fi
(cd "$work" && TALVEX_CMAKE_EXTRA="$extra" DEB_BUILD_OPTIONS="parallel=$(nproc) nocheck" \
  dpkg-buildpackage -b -us -uc >../build.log 2>&1) ||
  { echo "tools/deb.sh: the package build failed (build-deb/build.log):"; tail -n 40 build-deb/build.log; exit 1; }
deb=$(ls build-deb/talvex-launcher_*.deb | grep -v dbgsym | head -n 1)
cp "$deb" dist/
echo "dist/$(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"
echo "lintian:"
lintian --fail-on error,warning "dist/$(basename "$deb")" && echo "  (nothing to report)"
