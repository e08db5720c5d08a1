# The installation record on a real registry and real shortcuts: the values of a
# first installation in both languages and the uninstall entry, the settings
# file, the four .lnk files with their targets and working folders as the shell
# reads them back, a change of selection, and the removal, which keeps a desktop
# shortcut that no longer leads to this installation.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/engine_lib.sh"

DEST='C:\Program Files\Tovan'
PERSONAL=$(reg_get "$SHELL_KEY" Personal)
PROGRAMS=$(reg_get "$SHELL_KEY" Programs)
DESKTOP=$(reg_get "$SHELL_KEY" Desktop)
[ -n "$PERSONAL" ] && [ -n "$PROGRAMS" ] && [ -n "$DESKTOP" ] || fail "the prefix has no shell folders"
USER_FOLDER="$PERSONAL\\Tovan"

# check_link file target folder description: the shortcut as the shell reads it.
check_link() {
  local read
  read=$(engine link "$1" | iconv -f CP1250 -t UTF-8) || fail "cannot read $1"
  check "$(basename "$(unix_path "$1")"): target, working folder, description" \
    [ "$read" = "$(printf '%s\n%s\n%s' "$2" "$3" "$4")" ]
}

# record_language lang setuplang product mainlink library uninstall language-word other-word
record_language() {
  local lang=$1 setuplang=$2 product=$3 mainlink=$4 library=$5 uninstall=$6 word=$7 other=$8
  local menu="$PROGRAMS\\$product 2.50"
  echo "== first installation, $word"
  out=$(engine record "$lang" "$DEST" 101000001) || fail "record failed"
  expect "ends on page 5" "$out" "page 5"

  expect "Path" "$(reg_get "$VERSION_KEY" Path)" "$DEST"
  expect "LastPath" "$(reg_get "$PRODUCT_KEY" LastPath)" "$DEST"
  expect "SetupLang (version key)" "$(reg_get "$VERSION_KEY" SetupLang)" "$setuplang"
  expect "SetupLang (product key)" "$(reg_get "$PRODUCT_KEY" SetupLang)" "$setuplang"
  groups=""
  for g in 0 1 2 3 4 5 6 7 8; do groups+=$(reg_get "$VERSION_KEY" "Group$g"); done
  expect "Group0 to Group8" "$groups" 101000001
  expect "User" "$(reg_get "$VERSION_KEY" User)" "$USER_FOLDER"
  expect "Menu" "$(reg_get "$VERSION_KEY" Menu)" "$menu"
  expect "Desktop" "$(reg_get "$VERSION_KEY" Desktop)" "$DESKTOP"
  expect "DisplayName" "$(reg_get "$ENTRY_KEY" DisplayName)" "$product 2.50"
  expect "UninstallString, quoted" "$(reg_get "$ENTRY_KEY" UninstallString)" "\"$DEST\\Uninstal.exe\""

  local ini
  ini=$(unix_path "$USER_FOLDER\\Tovan.ini")
  check "the settings file" cmp -s "$ini" <(printf '[Global]\r\nLanguage="%s"\r\nLangPrev="%s"\r\n' "$word" "$other")

  check_link "$DESKTOP\\$mainlink" "$DEST\\Tovan.exe" "$USER_FOLDER" "$product"
  check_link "$menu\\$mainlink" "$DEST\\Tovan.exe" "$USER_FOLDER" "$product"
  check_link "$menu\\$library.lnk" "$DEST\\Tovan.exe" "$DEST" "$library"
  check_link "$menu\\$uninstall.lnk" "$DEST\\Uninstal.exe" "$DEST" "$uninstall"
  check "three shortcuts in the menu folder" [ "$(find "$(unix_path "$menu")" -name '*.lnk' | wc -l)" = 3 ]

  echo "== removal, $word"
  out=$(engine remove "$lang" "$DEST") || fail "remove failed"
  check "the version key is gone" bash -c "! timeout 60 wine reg query '$VERSION_KEY' >/dev/null 2>&1"
  check "the uninstall entry is gone" bash -c "! timeout 60 wine reg query '$ENTRY_KEY' >/dev/null 2>&1"
  expect "LastPath is gone" "$(reg_get "$PRODUCT_KEY" LastPath)" ""
  expect "SetupLang stays in the product key" "$(reg_get "$PRODUCT_KEY" SetupLang)" "$setuplang"
  check "the menu folder is gone" [ ! -e "$(unix_path "$menu")" ]
  check "the desktop shortcut is gone" [ ! -e "$(unix_path "$DESKTOP\\$mainlink")" ]
  check "the settings file stays" [ -f "$ini" ]
}

record_language en 9 Tovan Tovan.lnk "Tovan with modification of example library" Uninstall English Czech
LANG=cs_CZ.UTF-8 LC_ALL=cs_CZ.UTF-8 \
  record_language cs 5 Vimo Vimo.lnk "Vimo s modifikací vzorové knihovny" "Odinstalování" Czech English

echo "== a change of selection rewrites the groups only"
engine record en "$DEST" 111111111 >/dev/null
reg_set "$VERSION_KEY" User 'C:\Earlier'
out=$(engine change en "$DEST" 100000000)
expect "ends on page 5" "$out" "page 5"
expect "Group1 now 0" "$(reg_get "$VERSION_KEY" Group1)" 0
expect "User kept" "$(reg_get "$VERSION_KEY" User)" 'C:\Earlier'

echo "== a desktop shortcut that leads elsewhere stays"
keep=$(unix_path "$DESKTOP\\Tovan.lnk")
engine record en 'C:\Other' 111111111 >/dev/null
cp "$keep" "$WINEPREFIX/other.lnk"
engine record en "$DEST" 111111111 >/dev/null
cp "$WINEPREFIX/other.lnk" "$keep"
engine remove en "$DEST" >/dev/null
check "another target: kept" [ -f "$keep" ]

echo "== a desktop shortcut whose working folder is not the recorded user folder stays"
engine record en "$DEST" 111111111 >/dev/null
reg_set "$VERSION_KEY" User 'C:\Somebody else'
engine remove en "$DEST" >/dev/null
check "another working folder: kept" [ -f "$keep" ]

echo "== removal in the other language finds neither shortcut"
rm -f "$keep"
engine record en "$DEST" 111111111 >/dev/null
engine remove cs "$DEST" >/dev/null
check "the desktop shortcut stays" [ -f "$keep" ]
check "the menu folder stays, not empty" [ -f "$(unix_path "$PROGRAMS\\Tovan 2.50\\Tovan.lnk")" ]
