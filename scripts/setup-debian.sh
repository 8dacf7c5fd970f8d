#!/bin/sh
# Installs every Debian package that building and testing Paginor needs, and the packages
# named as arguments (scripts/build-deb.sh asks for its own).
# Safe to run again; it only asks apt for what is missing.
set -eu

packages="
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webchannel-dev libqt6webenginecore6-bin
  qt6-pdf-dev
  zlib1g-dev libdeflate-dev libzstd-dev nettle-dev libgtest-dev patchelf icu-devtools
  libxkbcommon-dev xkb-data
  libsdl2-dev libsdl2-mixer-dev timgm6mb-soundfont
  fonts-dejavu-core
  zip unzip python3 poppler-utils xvfb xauth x11-utils
  librsvg2-bin man-db desktop-file-utils appstream
  clang-14 libclang-rt-14-dev
  $*
"

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done

if [ -n "$missing" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  # shellcheck disable=SC2086
  $sudo apt-get install -y -q --no-install-recommends $missing
fi
