#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, only when missing:
# Debian packages (apt-get, as root) and the npm packages of package-lock.json.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

packages=(
  build-essential cmake ninja-build pkg-config git ccache iproute2 clang-format
  libssl-dev libargon2-dev nlohmann-json3-dev libcpp-httplib-dev libmicrohttpd-dev libbrotli-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  libgtest-dev libbenchmark-dev
  librsvg2-bin netpbm  # the page's raster pictures are drawn as SVG and converted at build time
  xvfb xauth chromium curl nodejs npm
  fonts-noto-color-emoji  # the page's own texts carry emoji and symbols
  libreoffice-writer-nogui poppler-utils
)
missing=()
for p in "${packages[@]}"; do
  # nodejs/npm may come from outside Debian; a working node counts.
  if [[ $p == nodejs || $p == npm ]] && command -v "${p/nodejs/node}" >/dev/null; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  # On a fresh machine unattended upgrades may hold the package manager's
  # lock for a while: wait for it (up to 10 minutes) instead of failing.
  apt_get=("${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600)
  for attempt in 1 2 3; do
    "${apt_get[@]}" update -qq && break
    sleep $((attempt * 5))
  done
  # Recommended packages included: the web view renders with their fonts and GL drivers.
  "${apt_get[@]}" install -y -qq "${missing[@]}" >/dev/null
fi

stamp=node_modules/.kovrel-lock
if [[ ! -f $stamp ]] || ! cmp -s package-lock.json "$stamp"; then
  echo "setup: npm ci" >&2
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json "$stamp"
fi
