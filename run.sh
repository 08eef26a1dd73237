#!/usr/bin/env bash
# Installs what is missing on Debian 12 (make included), builds, and runs the wall until Ctrl-C.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-make.sh
exec make run "$@"
