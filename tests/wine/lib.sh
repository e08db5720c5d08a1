# Sourced by every Wine test: a fresh prefix copied from the clean one, a display,
# and clean-up at exit. Tests use check / fail to report.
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
