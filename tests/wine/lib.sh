# Sourced by every Wine test: a fresh prefix copied from the clean one, a display,
# clean-up at exit, and the prefix's paths and registry. Tests use check / fail
# to report.
set -euo pipefail
. "$SOURCE_DIR/scripts/wine-env.sh"

SETUP_EXE="$BUILD_DIR/app/setup.exe"

wine_test_cleanup() {
  wine_drop_prefix
  wine_stop_display
}
trap wine_test_cleanup EXIT

wine_ensure_display
wine_new_prefix "$WINE_CLEAN_PREFIX"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

check() {  # check "what" command...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

# unix_path 'C:\a\b' -> $WINEPREFIX/drive_c/a/b
unix_path() {
  local rest=${1#C:\\}
  echo "$WINEPREFIX/drive_c/${rest//\\//}"
}

VERSION_KEY='HKLM\Software\Halvick Software\Tovan\2.50'
PRODUCT_KEY='HKLM\Software\Halvick Software\Tovan'

reg_set() {  # reg_set key name data
  timeout 60 wine reg add "$1" /v "$2" /t REG_SZ /d "$3" /f >/dev/null 2>&1 || fail "reg add $1 $2"
}

# reg_get key name: the REG_SZ data of the value, or nothing.
reg_get() {
  timeout 60 wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 *REG_SZ *//p"
}
