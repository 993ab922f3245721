#!/usr/bin/env bash
# Installs every Debian package the workbench and its tests need. Does nothing when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libglu1-mesa-dev libgl-dev libgl1-mesa-dri
  libfreeimage-dev libtiff-dev libexiv2-dev libsane-dev sane-utils libsane1 libxlsxwriter-dev libminizip-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcfitsio-dev fitsverify
  clang-14 libclang-rt-14-dev llvm-14
  xvfb xauth fonts-dejavu-core poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
