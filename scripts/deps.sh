#!/usr/bin/env bash
# Installs the Debian packages Tavrel needs, only those that are missing.
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config ccache git
  libfmt-dev zlib1g-dev libpng-dev libzip-dev nlohmann-json3-dev
  libsdl2-dev libgl-dev libimgui-dev libstb-dev
  # Mesa's software GL: the GL window tests run in Xvfb
  libgl1-mesa-dri libglx-mesa0
  libgtest-dev libgmock-dev libbenchmark-dev
  # a private X server and the tools the window tests drive it with (x11-apps: xwd)
  xvfb xauth xdotool x11-utils x11-apps)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "Missing packages (${missing[*]}); run this script as root or install sudo." >&2
  exit 1
fi
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
