# The setup program starts and ends through its exit path with exit code 0.
. "$(dirname "$0")/lib.sh"
set +e
timeout 60 wine "$SETUP_EXE"
rc=$?
set -e
[ "$rc" -eq 0 ] || fail "setup.exe exit code $rc, expected 0"
echo "ok: setup.exe ended with exit code 0"
