# With "Path" and the "Group" values recorded, the installer reads the installed
# state: it remembers the path as "LastPath" and starts on the menu page rather
# than the language page: the installed menu (Install grey) and no controls.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/setup_lib.sh"
wine_warm_up

reg_set "$VERSION_KEY" Path '  D:\Apps\Tovan '
for g in 0 1 2 3 4 5 6 7 8; do reg_set "$VERSION_KEY" "Group$g" $(( g % 2 )); done

start_setup
title=$(wait_setup_window) || fail "no window of class TovanSetupClass"
check "English title" [ "$title" = "Installator of the Tovan Application 2.50" ]
check "LastPath is the trimmed Path" [ "$(reg_get "$PRODUCT_KEY" LastPath)" = 'D:\Apps\Tovan' ]
check "menu page: the installed menu's picture" wait_picture en-installed-menu
check "menu page: no language buttons" [ -z "$(probe children TovanSetupClass)" ]
close_setup
check "exit code 0 (rc $SETUP_RC)" [ "$SETUP_RC" -eq 0 ]
