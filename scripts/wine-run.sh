#!/usr/bin/env bash
# Runs a Windows program of the project under Wine in the project's own prefix
# (build/wineprefix), inside a private Xvfb when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/wine-env.sh
program=$(realpath "$1"); shift
wine_ensure_display
trap wine_stop_display EXIT
export WINEPREFIX=$PWD/build/wineprefix
wine_make_clean_prefix "$WINEPREFIX"
set +e
wine "$program" "$@"
rc=$?
timeout 60 wineserver -w
echo "$(basename "$program") ended with exit code $rc"
exit $rc
