#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs the setup program
# under Wine (inside Xvfb when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
exec scripts/wine-run.sh build/windows/core/setup.exe
