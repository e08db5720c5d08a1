# The language: a stored "SetupLang" of 5 gives Czech on an English system, 9
# gives English on a Czech one, and a Czech system with a value that names no
# language (8) gives Czech. The Czech runs use the Czech locale, where Wine's
# ANSI code page is 1250 as the program's texts. Pressing English switches to English.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/setup_lib.sh"
wine_warm_up

CZECH_TITLE="Instalátor aplikace Vimo 2.50"  # the same bytes in code pages 1250 and 1252
ENGLISH_TITLE="Installator of the Tovan Application 2.50"

# locale, the stored SetupLang ("-": none), the title the program starts with
starts=(
  "C.UTF-8 - $ENGLISH_TITLE"
  "C.UTF-8 5 $CZECH_TITLE"
  "cs_CZ.UTF-8 9 $ENGLISH_TITLE"
  "cs_CZ.UTF-8 8 $CZECH_TITLE"
)
for row in "${starts[@]}"; do
  read -r locale setup_lang want <<<"$row"
  [ "$setup_lang" = - ] || reg_set "$VERSION_KEY" SetupLang "$setup_lang"
  LANG=$locale LC_ALL=$locale start_setup
  title=$(wait_setup_window) || fail "$locale, SetupLang $setup_lang: no window of class TovanSetupClass"
  close_setup
  [ "$SETUP_RC" -eq 0 ] || fail "$locale, SetupLang $setup_lang: exit code $SETUP_RC"
  check "$locale, SetupLang $setup_lang: title \"$title\"" [ "$title" = "$want" ]
done

export LANG=cs_CZ.UTF-8 LC_ALL=cs_CZ.UTF-8
start_setup
title=$(wait_setup_window) || fail "no window of class TovanSetupClass"
probe wait-child TovanSetupClass Konec 20000 || fail "no Czech Quit button"
controls=$(probe children TovanSetupClass)
echo "$controls"
check "Czech Quit button" grep -qxF "13002	Button	Konec	enabled" <<<"$controls"
check "focus on the Czech button" grep -qxF "13031	Button	Česky (Czech)	enabled	focused" <<<"$controls"
probe click TovanSetupClass English || fail "cannot press English"
english() { [ "$(probe wait-class TovanSetupClass 1000)" = "$ENGLISH_TITLE" ]; }
check "English after the English button" wait_for 10 english
close_setup
check "exit code 0 (rc $SETUP_RC)" [ "$SETUP_RC" -eq 0 ]
