#!/usr/bin/env bash
# The main job in one command: sets up a fresh Debian machine, builds everything,
# makes the demo setup program build/demo/Setup.exe (a sample application tree
# over all nine groups, packed by pkgtool) and runs it under Wine.
# With a display (DISPLAY set) the wizard is yours to click through.
# Without one it runs unattended in a private Xvfb through the install and
# uninstall-self scenarios of scripts/wine-e2e, printing each step and check, and
# leaves screenshots of each page in build/demo/screens/.
# SETUP_LANG=cs runs it in Czech.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
scripts/make-demo.sh
setup=build/demo/Setup.exe
lang=${SETUP_LANG:-en}

if [ -n "${DISPLAY:-}" ]; then
  . scripts/wine-env.sh
  export WINEPREFIX=$PWD/build/wineprefix
  wine_make_clean_prefix "$WINEPREFIX"
  wine_private_user_folders "$WINEPREFIX"
  # Wine's ANSI code page follows LC_CTYPE (the program's texts are code page
  # 1250); the wizard's first language follows LANG.
  unset LC_ALL
  if [ "$lang" = cs ]; then export LANG=cs_CZ.UTF-8; else export LANG=en_US.UTF-8; fi
  export LC_CTYPE=cs_CZ.UTF-8
  set +e
  wine "$setup"
  rc=$?
  timeout 60 wineserver -w
  echo "Setup.exe ended with exit code $rc"
  exit $rc
fi

rm -rf build/demo/screens
for scenario in install uninstall-self; do
  echo "=== $scenario"
  scripts/wine-e2e "$setup" "$scenario" --lang "$lang" --screens build/demo/screens
done
echo "screenshots: build/demo/screens/"
