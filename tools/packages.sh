# Debian packages the project needs; sourced by run.sh and test.sh.
RUN_PACKAGES="build-essential cmake pkg-config libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libfontconfig-dev fontconfig fonts-dejavu-core libminiupnpc-dev libnatpmp-dev"
TEST_PACKAGES="libgtest-dev googletest libbenchmark-dev xvfb xdotool imagemagick xclip ngircd iproute2 clang-14 libclang-rt-14-dev miniupnpd miniupnpc nftables"

# Installs only what is missing; apt-get update runs once, and only when needed.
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
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
