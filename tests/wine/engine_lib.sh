# Sourced by the engine's Wine tests (after lib.sh): the helper that runs the
# engine's steps without the wizard, and a prefix whose user folders are its own.

ENGINERUN_EXE="$BUILD_DIR/tests/wine/helpers/enginerun.exe"
[ -f "$ENGINERUN_EXE" ] || fail "missing $ENGINERUN_EXE"

# Wine links Desktop and Documents to the Unix home and mirrors start menu
# shortcuts into the desktop environment: keep both inside the test's prefix.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
for folder in Desktop Documents; do
  link="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/$folder"
  [ -L "$link" ] && rm "$link"
  mkdir -p "$link"
done

VERSION_KEY='HKLM\Software\Halvick Software\Tovan\2.50'
PRODUCT_KEY='HKLM\Software\Halvick Software\Tovan'
ENTRY_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tovan2.50'
SHELL_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'

# unix_path 'C:\a\b' -> $WINEPREFIX/drive_c/a/b
unix_path() {
  local rest=${1#C:\\}
  echo "$WINEPREFIX/drive_c/${rest//\\//}"
}

# engine command args...: the helper's output, with Wine's line ends removed.
engine() {
  timeout 120 wine "$ENGINERUN_EXE" "$@" 2>/dev/null | tr -d '\r'
  return "${PIPESTATUS[0]}"
}

reg_get() {  # reg_get key name: the REG_SZ data of the value, or nothing
  timeout 60 wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 *REG_SZ *//p"
}

reg_has_key() { timeout 60 wine reg query "$1" >/dev/null 2>&1; }

reg_set() {  # reg_set key name data
  timeout 60 wine reg add "$1" /v "$2" /t REG_SZ /d "$3" /f >/dev/null 2>&1 || fail "reg add $1 $2"
}

# expect what actual wanted
expect() { check "$1 (\"$2\")" [ "$2" = "$3" ]; }
