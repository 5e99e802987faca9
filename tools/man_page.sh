#!/usr/bin/env bash
# tools/man_page.sh LAUNCHER VERSION OUT (talvex-launcher.6)
# Writes the manual page from the launcher's own --help, so the two never disagree: each
# section of the help ("Usage:", "Environment:", ...) becomes a section of the page, its
# lines kept as they are laid out. The help's last part, which names this run's folders,
# is left out: the page says where an installed launcher keeps its files instead.
set -euo pipefail
launcher=$1
version=$2
exec >"$3"
help=$(env -u XDG_CONFIG_HOME HOME=/nonexistent "$launcher" --help | sed '/^This run is/,$d')
cat <<HEAD
.TH TALVEX-LAUNCHER 6 "" "Talvex Launcher $version" "Games"
.SH NAME
talvex-launcher \- lobby and launcher for peer-to-peer Duke Nukem 3D matches
.SH DESCRIPTION
Talvex Launcher gathers players of the xDuke family of Duke Nukem 3D source ports in a
lobby and starts the game on every machine at once.
Started with an invite link (talvex://join/ADDRESS[:PORT]) it opens the join screen and
joins that lobby.
HEAD
# Backslashes and leading dots or quotes would be read as requests.
printf '%s\n' "$help" | sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/" -e 's/-/\\-/g' | awk '
  /^[A-Z][^ ].*:$/ || /^[A-Z][A-Za-z ]*\(.*\):$/ {
    if (open) print ".fi"
    title = $0; sub(/:$/, "", title); sub(/ *\(.*\)$/, "", title)
    print ".SH " toupper(title); print ".nf"; open = 1; next
  }
  !open { next }
  /^$/ { print ".sp"; next }
  { print }
  END { if (open) print ".fi" }'
