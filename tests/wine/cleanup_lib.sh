# Sourced by the cleanup program's Wine tests (after lib.sh): a patched copy of
# the program as the uninstall run makes it, timed runs, and a held file.

CLEANUP_EXE="$BUILD_DIR/cleanup/cleanup.exe"
HOLDFILE_EXE="$BUILD_DIR/tests/wine/helpers/holdfile.exe"
[ -f "$CLEANUP_EXE" ] || fail "missing $CLEANUP_EXE"
[ -f "$HOLDFILE_EXE" ] || fail "missing $HOLDFILE_EXE"

# The uninstaller and destination folder of the tests, and where the patched
# copy goes (the temporary folder, as the uninstall run puts it there).
FOLDER='C:\Program Files\Tovan'
FILE="$FOLDER\\Uninstal.exe"
DIR=$(unix_path "$FOLDER")
TEMP_DIR=$(unix_path 'C:\temp')
PATCHED="$TEMP_DIR/cleanup.exe"
mkdir -p "$TEMP_DIR"

# cleanup_patch out file folder: a copy of the program whose areas hold the two
# paths, written the way the uninstall run writes them: the text and one NUL
# at the first "FILEFILE" and the first "PATHPATH"; the rest stays as built.
cleanup_patch() {
  python3 - "$CLEANUP_EXE" "$@" <<'PY'
import sys
source, out, file, folder = sys.argv[1:]
image = bytearray(open(source, "rb").read())
for marker, text in ((b"FILEFILE", file), (b"PATHPATH", folder)):
    at = image.find(marker)
    data = text.encode("cp1250") + b"\0"
    assert at >= 0 and len(data) <= 512, (marker, at, len(data))
    image[at:at + len(data)] = data
open(out, "wb").write(image)
PY
}

# Keep the wine server and its system processes up between the runs, so that a
# run's time is the program's own and not the prefix's start-up. lib.sh ends
# the server with the prefix.
wine_warm_up() {
  timeout 30 wineserver -p
  timeout 60 wine "$HOLDFILE_EXE" >/dev/null 2>&1 || true  # no arguments: ends at once
}

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# start_cleanup exe [cwd]: starts it in the background (bounded to 60 s);
# wait_cleanup then waits for its end and sets RUN_RC and RUN_MS.
start_cleanup() {
  RUN_EXE=$1
  RUN_START=$(now_ms)
  (cd "${2:-$PWD}" && exec timeout 60 wine "$1") &
  RUN_PID=$!
}

wait_cleanup() {
  set +e
  wait "$RUN_PID"
  RUN_RC=$?
  set -e
  RUN_MS=$(( $(now_ms) - RUN_START ))
  echo "$(basename "$RUN_EXE") ran ${RUN_MS} ms, exit code $RUN_RC"
  [ "$RUN_RC" -ne 124 ] || fail "$(basename "$RUN_EXE") did not end within 60 s"
}

run_cleanup() {
  start_cleanup "$@"
  wait_cleanup
}

# expect_ms low high: the last run took at least low and less than high ms.
expect_ms() {
  [ "$RUN_MS" -ge "$1" ] && [ "$RUN_MS" -lt "$2" ] ||
    fail "$(basename "$RUN_EXE") ran $RUN_MS ms, expected $1 to $2 ms"
}

# hold_file signal path: holds the file open in a Windows process until
# release_file; signal is a Windows path prefix for the helper's flag files.
HOLD_PID=""
HOLD_SIGNAL=""
hold_file() {
  HOLD_SIGNAL=$1
  timeout 90 wine "$HOLDFILE_EXE" "$1" "$2" &
  HOLD_PID=$!
  local i
  for i in $(seq 300); do
    [ -e "$(unix_path "$1").held" ] && return 0
    kill -0 "$HOLD_PID" 2>/dev/null || fail "holdfile ended before it held $2"
    sleep 0.1
  done
  fail "holdfile did not hold $2 within 30 s"
}

release_file() {
  touch "$(unix_path "$HOLD_SIGNAL").release"
  local i
  for i in $(seq 200); do
    kill -0 "$HOLD_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$HOLD_PID" 2>/dev/null && fail "holdfile did not end within 20 s of its release"
  wait "$HOLD_PID" || fail "holdfile failed"
  HOLD_PID=""
}
