# Debian packages the project needs; sourced by run.sh and test.sh.
RUN_PACKAGES="build-essential cmake pkg-config libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libfontconfig-dev fontconfig fonts-dejavu-core zenity libminiupnpc-dev libssl-dev"
# The Windows build (tools/windows.sh): cross compilers with the posix thread model, Wine
# for its tests, the tools that fetch the libraries' sources and pack the zip.
WIN_PACKAGES="cmake gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 zip dpkg-dev imagemagick fonts-dejavu-core nsis"
# The Debian package (tools/deb.sh) and the checks of what `cmake --install` lays out.
DEB_PACKAGES="debhelper dpkg-dev lintian imagemagick desktop-file-utils appstream xdg-utils"
TEST_PACKAGES="ccache openssl libgtest-dev googletest libbenchmark-dev xvfb xdotool x11-utils imagemagick xclip ngircd inspircd iproute2 clang-14 libclang-rt-14-dev lame miniupnpd miniupnpc nftables exfatprogs exfat-fuse"

# Installs only what is missing; apt-get update runs once, and only when needed. The
# machine is left as it was found: a service that comes with a newly installed package
# (ngircd is one; the tests start their own) is neither started nor left enabled.
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  local before
  before=$(installed_packages)
  # policy-rc.d answering 101 keeps the package scripts from starting services, with or
  # without systemd. One the machine already has is left in place.
  local policy=/usr/sbin/policy-rc.d placed=0
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null && $sudo chmod 755 "$policy" && placed=1
  fi
  local rc=0
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
    rc=1
  [ "$placed" -eq 1 ] && $sudo rm -f "$policy"
  local added
  added=$(comm -13 <(echo "$before") <(installed_packages))
  for p in $added; do disable_package_services "$p"; done
  return $rc
}

installed_packages() {
  dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' 2>/dev/null | awk '$1 == "ii" { print $2 }' | sort
}

# Stops and disables every service a package brought (systemd units and init scripts).
disable_package_services() {
  local pkg=$1 sudo="" f unit
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  for f in $(dpkg-query -L "$pkg" 2>/dev/null); do
    case $f in
      /lib/systemd/system/*.service | /usr/lib/systemd/system/*.service | \
        /lib/systemd/system/*.socket | /usr/lib/systemd/system/*.socket)
        unit=$(basename "$f")
        case $unit in *@.*) continue ;; esac  # templates are never enabled by themselves
        if [ -d /run/systemd/system ]; then
          $sudo systemctl disable --now "$unit" >/dev/null 2>&1
        elif command -v deb-systemd-helper >/dev/null; then
          $sudo deb-systemd-helper disable "$unit" >/dev/null 2>&1
        fi
        echo "service $unit of $pkg: stopped and disabled (installed for the tests only)"
        ;;
      /etc/init.d/*)
        if [ -d /run/systemd/system ]; then
          $sudo systemctl disable --now "$(basename "$f")" >/dev/null 2>&1
        else
          $sudo "$f" stop >/dev/null 2>&1
          $sudo update-rc.d "$(basename "$f")" disable >/dev/null 2>&1
        fi
        echo "init script $(basename "$f") of $pkg: stopped and disabled (installed for the tests only)"
        ;;
    esac
  done
}
