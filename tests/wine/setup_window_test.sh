# A first start with nothing installed on an English system: the window of class
# "TovanSetupClass" with the English title, the language page with the focus on
# English, and the English button leading to the menu page (no controls, the
# fresh menu's picture).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/setup_lib.sh"
wine_warm_up

start_setup
title=$(wait_setup_window) || fail "no window of class TovanSetupClass"
check "English title (\"$title\")" [ "$title" = "Installator of the Tovan Application 2.50" ]

probe wait-child TovanSetupClass English 20000 || fail "the language page did not appear"
controls=$(probe children TovanSetupClass)
echo "$controls"
has() { grep -qxF "$1" <<<"$controls"; }
# The program's texts are code page 1250; on this system (1252) the "Č" shows as another letter.
check "Czech button" grep -qx "13031	Button	.esky (Czech)	enabled" <<<"$controls"
check "English button with the focus" has "13032	Button	English	enabled	focused"
check "Quit button" has "13002	Button	Quit	enabled"
check "separator" grep -q "^13003	Static	" <<<"$controls"
check "four controls" [ "$(wc -l <<<"$controls")" -eq 4 ]
check "nothing installed: no LastPath" [ -z "$(reg_get "$PRODUCT_KEY" LastPath)" ]

probe click TovanSetupClass English || fail "cannot press English"
no_controls() { [ -z "$(probe children TovanSetupClass)" ]; }
wait_for 10 no_controls || true
check "the menu page has no controls" no_controls
check "the menu page: the fresh menu's picture" wait_picture en-fresh-menu
check "still English" [ "$(probe wait-class TovanSetupClass 1000)" = "Installator of the Tovan Application 2.50" ]

close_setup
check "exit code 0 (rc $SETUP_RC)" [ "$SETUP_RC" -eq 0 ]
