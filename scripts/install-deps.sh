#!/usr/bin/env bash
# Installs what building, running and testing the wall needs on Debian 12.
# Only missing packages are fetched, so a second run is quick.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev libqrcodegencpp-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  libarchive-tools lsof procps tar bzip2 xz-utils openssl ca-certificates
  zbar-tools fontconfig fonts-urw-base35 fonts-dejavu-core fonts-noto-color-emoji fonts-wqy-microhei
  xvfb xauth
  chromium
  poppler-utils sox espeak-ng
  qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
