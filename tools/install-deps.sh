#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test the program: the Debian
# packages below (through sudo when not root) and the front end's npm packages (npm ci).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git python3
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev libx11-dev libxtst-dev
  libsecret-1-dev libbrotli-dev nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev libssl-dev
  libpulse-dev libsodium-dev libgtest-dev libgmock-dev clang-14 libclang-rt-14-dev
  xvfb tigervnc-standalone-server openbox xdotool wmctrl x11-utils x11-xserver-utils imagemagick webkit2gtk-driver xclip
  gsettings-desktop-schemas gnome-keyring dbus-x11 dbus pulseaudio pulseaudio-utils espeak-ng sox minisign
  mingw-w64 wine64 xauth postgresql python3-psycopg2
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  echo "installing: ${missing[*]}"
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

command -v node >/dev/null || { echo "Node.js 20 or newer is required (node not found)" >&2; exit 1; }

# npm ci only when the lock file changed since the last install.
stamp=web/node_modules/.yx-lock-stamp
if [ ! -f "$stamp" ] || ! cmp -s web/package-lock.json "$stamp"; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
  cp web/package-lock.json "$stamp"
fi
