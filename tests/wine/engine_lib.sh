# Sourced by the engine's Wine tests (after lib.sh): the helper that runs the
# engine's steps without the wizard, and a prefix whose user folders are its own.

ENGINERUN_EXE="$BUILD_DIR/tests/wine/helpers/enginerun.exe"
[ -f "$ENGINERUN_EXE" ] || fail "missing $ENGINERUN_EXE"

wine_private_user_folders "$WINEPREFIX"

ENTRY_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tovan2.50'
SHELL_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'

# engine command args...: the helper's output, with Wine's line ends removed.
engine() {
  timeout 120 wine "$ENGINERUN_EXE" "$@" 2>/dev/null | tr -d '\r'
  return "${PIPESTATUS[0]}"
}

# expect what actual wanted
expect() { check "$1 (\"$2\")" [ "$2" = "$3" ]; }
