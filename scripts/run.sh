#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything, makes the sample setup program
# (build/sample/Setup.exe: the stub with a small package) and runs it under Wine.
# With a display the wizard is yours to use. Without one it runs in a private Xvfb:
# the script waits for the wizard, saves a screenshot to build/sample/screen.png and
# closes the window again. SETUP_LANG=cs_CZ.UTF-8 starts it in Czech.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
scripts/make-sample.sh

. scripts/wine-env.sh
export WINEPREFIX=$PWD/build/wineprefix
wine_make_clean_prefix "$WINEPREFIX"
setup=build/sample/Setup.exe
# The program's texts are code page 1250, Wine's ANSI code page follows LC_CTYPE;
# the wizard's language follows LANG (English here; Czech is a button away).
unset LC_ALL
export LANG=${SETUP_LANG:-en_US.UTF-8} LC_CTYPE=cs_CZ.UTF-8

if [ -n "${DISPLAY:-}" ]; then
  set +e
  wine "$setup"
  rc=$?
  timeout 60 wineserver -w
  echo "Setup.exe ended with exit code $rc"
  exit $rc
fi

wine_ensure_display
trap 'timeout 20 wineserver -k 2>/dev/null || true; wine_stop_display' EXIT
probe=build/windows/tests/wine/helpers/winprobe.exe
timeout 120 wine "$setup" &
pid=$!
title=$(timeout 60 wine "$probe" wait-class TovanSetupClass 30000 2>/dev/null | tr -d '\r') || {
  echo "the setup window did not appear" >&2
  exit 1
}
echo "window: $title"
sleep 1
/usr/bin/import -window root build/sample/screen.png && echo "screenshot: build/sample/screen.png"
timeout 60 wine "$probe" close-class TovanSetupClass >/dev/null 2>&1 || true
set +e
wait "$pid"
rc=$?
echo "Setup.exe ended with exit code $rc"
exit $rc
