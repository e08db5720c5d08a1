# Sourced by the setup program's Wine tests (after lib.sh): the window probe and a
# setup run in the background.

PROBE_EXE="$BUILD_DIR/tests/wine/helpers/winprobe.exe"
[ -f "$SETUP_EXE" ] || fail "missing $SETUP_EXE"
[ -f "$PROBE_EXE" ] || fail "missing $PROBE_EXE"

# probe command args...: the probe's output, with Wine's line ends removed.
probe() {
  timeout 60 wine "$PROBE_EXE" "$@" 2>/dev/null | tr -d '\r'
  return "${PIPESTATUS[0]}"
}

# Keep the wine server up between programs, so the bounds below measure the
# programs and not the prefix's start.
wine_warm_up() {
  timeout 30 wineserver -p
  probe count-class none >/dev/null || true
}

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# wait_for SECONDS command...: runs the command a tenth of a second apart until it
# succeeds; fails when it has not within SECONDS.
wait_for() {
  local end=$(( $(now_ms) + $1 * 1000 ))
  shift
  until "$@"; do
    [ "$(now_ms)" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# start_setup [exe]: runs the setup program (or a copy of it) in the background,
# bounded to 120 s; wait_setup then waits for its end and sets SETUP_RC and SETUP_MS.
start_setup() {
  SETUP_RUN_START=$(now_ms)
  timeout 120 wine "${1:-$SETUP_EXE}" &
  SETUP_PID=$!
}

wait_setup() {
  set +e
  wait "$SETUP_PID"
  SETUP_RC=$?
  set -e
  SETUP_MS=$(( $(now_ms) - SETUP_RUN_START ))
}

# The first window of the setup program: prints its title once it has one.
wait_setup_window() { probe wait-class TovanSetupClass 30000; }

# wait_picture NAME: waits until the setup window shows the host's picture NAME
# (tests/wine/pictures.py: en-installed-menu, en-page6, ...); prints what it shows.
wait_picture() { python3 "$SOURCE_DIR/tests/wine/pictures.py" wait "$1" 30; }

# Ends the running setup program through its window (WM_CLOSE) and waits for it.
close_setup() {
  probe close-class TovanSetupClass || fail "no setup window to close"
  wait_setup
}
