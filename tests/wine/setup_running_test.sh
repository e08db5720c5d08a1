# A second start while the first runs, and a start while the installed
# application's main window is open, end at once: no window, no box, and not
# even the installed state is read (that would remember "LastPath").
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/setup_lib.sh"
wine_warm_up

reg_set "$VERSION_KEY" Path 'C:\Program Files\Tovan'

# check_ended_at_once what windows: the run just waited for ended as it should.
check_ended_at_once() {
  check "$1: exit code 0 (rc $SETUP_RC)" [ "$SETUP_RC" -eq 0 ]
  check "$1: ended within 15 s (${SETUP_MS} ms)" [ "$SETUP_MS" -lt 15000 ]
  check "$1: $2 setup window(s)" [ "$(probe count-class TovanSetupClass)" = "$2" ]
  check "$1: no box" [ "$(probe count-class '#32770')" = 0 ]
  check "$1: installed state not read" [ -z "$(reg_get "$PRODUCT_KEY" LastPath)" ]
}

# The second copy.
start_setup
wait_setup_window >/dev/null || fail "the first copy shows no window"
timeout 30 wine reg delete "$PRODUCT_KEY" /v LastPath /f >/dev/null 2>&1 || fail "first copy wrote no LastPath"
first_pid=$SETUP_PID
first_start=$SETUP_RUN_START
start_setup
wait_setup
check_ended_at_once "second copy" 1
SETUP_PID=$first_pid SETUP_RUN_START=$first_start
close_setup
check "first copy: exit code 0" [ "$SETUP_RC" -eq 0 ]

# The application's main frame.
exec 3< <(timeout 90 wine "$PROBE_EXE" create-class TovanMainFrameClass 60000 2>/dev/null)
read -r -t 30 ready <&3 || fail "the frame window was not made"
check "frame window made" [ "${ready%$'\r'}" = ready ]
start_setup
wait_setup
check_ended_at_once "with the frame" 0
probe close-class TovanMainFrameClass || true
