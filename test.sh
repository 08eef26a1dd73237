#!/usr/bin/env bash
# Installs what is missing on Debian 12 (make included), builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-make.sh
exec make test "$@"
