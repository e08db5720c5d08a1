# The language: a stored "SetupLang" of 5 gives Czech on an English system, 9
# gives English on a Czech one, and a Czech system without it gives Czech. The
# Czech runs use the Czech locale, where Wine's ANSI code page is 1250 as the
# program's texts. Pressing English switches to English.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/setup_lib.sh"
wine_warm_up

CZECH_TITLE="Instalátor aplikace Vimo 2.50"  # the same bytes in code pages 1250 and 1252
ENGLISH_TITLE="Installator of the Tovan Application 2.50"

# run_title: starts the program, prints its title and ends it.
run_title() {
  start_setup
  local title
  title=$(wait_setup_window) || fail "no window of class TovanSetupClass"
  close_setup
  [ "$SETUP_RC" -eq 0 ] || fail "exit code $SETUP_RC"
  echo "$title"
}

title=$(LANG=C.UTF-8 LC_ALL=C.UTF-8 run_title)
check "English system: English title (\"$title\")" [ "$title" = "$ENGLISH_TITLE" ]
reg_set "$VERSION_KEY" SetupLang 5
title=$(LANG=C.UTF-8 LC_ALL=C.UTF-8 run_title)
check "English system, SetupLang 5: Czech title (\"$title\")" [ "$title" = "$CZECH_TITLE" ]

export LANG=cs_CZ.UTF-8 LC_ALL=cs_CZ.UTF-8
reg_set "$VERSION_KEY" SetupLang 9
title=$(run_title)
check "Czech system, SetupLang 9: English title (\"$title\")" [ "$title" = "$ENGLISH_TITLE" ]
reg_set "$VERSION_KEY" SetupLang 8
title=$(run_title)
check "Czech system, SetupLang 8: Czech title (\"$title\")" [ "$title" = "$CZECH_TITLE" ]

start_setup
title=$(wait_setup_window) || fail "no window of class TovanSetupClass"
probe wait-child TovanSetupClass Konec 20000 || fail "no Czech Quit button"
controls=$(probe children TovanSetupClass)
echo "$controls"
check "Czech Quit button" grep -qxF "13002	Button	Konec	enabled" <<<"$controls"
check "focus on the Czech button" grep -qxF "13031	Button	Česky (Czech)	enabled	focused" <<<"$controls"
probe click TovanSetupClass English || fail "cannot press English"
for _ in $(seq 100); do
  [ "$(probe wait-class TovanSetupClass 1000)" = "$ENGLISH_TITLE" ] && break
  sleep 0.1
done
check "English after the English button" [ "$(probe wait-class TovanSetupClass 1000)" = "$ENGLISH_TITLE" ]
close_setup
check "exit code 0 (rc $SETUP_RC)" [ "$SETUP_RC" -eq 0 ]
