#!/usr/bin/env bash
# A bare Debian 12 has no make: fetch it once, so the two root commands work by themselves.
set -euo pipefail
command -v make >/dev/null 2>&1 && exit 0
echo "Installing: make"
if [[ $(id -u) -ne 0 ]]; then SUDO=sudo; else SUDO=; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends make
