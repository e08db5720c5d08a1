# The setup program starts, shows its window and, closed through the title bar's
# close command (WM_CLOSE), ends through its exit path with exit code 0.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/setup_lib.sh"
wine_warm_up

start_setup
title=$(wait_setup_window) || fail "no window of class TovanSetupClass"
check "the window has a title" [ -n "$title" ]
close_setup
check "exit code 0 after WM_CLOSE (rc $SETUP_RC)" [ "$SETUP_RC" -eq 0 ]
check "no window left" [ "$(probe count-class TovanSetupClass)" = 0 ]
