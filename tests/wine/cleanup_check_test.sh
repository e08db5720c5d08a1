# The post-link check of the cleanup program accepts the built file and rejects
# (and deletes) copies that break the layout or the import list; the setup
# program carries the built file byte for byte as resource "EXE" 582.
# No Wine needed.
set -euo pipefail
CLEANUP_EXE="$BUILD_DIR/cleanup/cleanup.exe"
CLEANUP_MAP="$BUILD_DIR/cleanup/cleanup.map"
WORK=$(mktemp -d /tmp/cleanup-check.XXXXXX)
trap 'rm -rf "$WORK"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

run_check() {  # run_check file: the check's exit code
  cmake -DOBJDUMP=i686-w64-mingw32-objdump -DFILE="$1" -DMAP="$CLEANUP_MAP" \
        -P "$SOURCE_DIR/cmake/check_cleanup.cmake" >"$WORK/out" 2>&1
}

# mutate out python-statement: a copy of the program changed by the statement,
# which sees the bytes as `image` and the PE header's offset as `pe`.
mutate() {
  python3 - "$CLEANUP_EXE" "$1" "$2" <<'PY'
import struct, sys
source, out, statement = sys.argv[1:]
image = bytearray(open(source, "rb").read())
pe = struct.unpack_from("<I", image, 0x3c)[0]
exec(statement)
open(out, "wb").write(image)
PY
}

cp "$CLEANUP_EXE" "$WORK/built.exe"
run_check "$WORK/built.exe" || { cat "$WORK/out"; fail "the built file is rejected"; }
cat "$WORK/out"
grep -q "file area at [0-9]*" "$WORK/out" || fail "no report of the areas"

while IFS='|' read -r name statement; do
  [ -n "$name" ] || continue
  mutate "$WORK/broken.exe" "$statement"
  if run_check "$WORK/broken.exe"; then fail "$name: accepted"; fi
  [ ! -e "$WORK/broken.exe" ] || fail "$name: rejected but not deleted"
  reason=$(tr -s ' \n' ' ' <"$WORK/out" | sed -n 's/.*broken\.exe: \(.*\) (file deleted).*/\1/p')
  [ -n "$reason" ] || { cat "$WORK/out"; fail "$name: rejected without a reason"; }
  echo "ok: rejected $name: $reason"
done <<'CASES'
marker in the DOS stub|image[0x4e:0x56] = b"FILEFILE"
folder marker in the DOS stub|image[0x4e:0x56] = b"PATHPATH"
file area patched|a = image.find(b"FILEFILE"); image[a:a + 12] = b"C:\\x\\y.exe\0\0"
folder area patched|a = image.find(b"PATHPATH"); image[a:a + 5] = b"C:\\x\0"
file area terminator gone|a = image.find(b"FILEFILE"); image[a + 513] = 0x41
folder area terminator gone|a = image.find(b"PATHPATH"); image[a + 512] = 0x41
folder area moved by a byte|a = image.find(b"PATHPATH"); image[a - 1:a + 512] = image[a:a + 512] + b"H"
another import|a = image.find(b"Sleep\0"); image[a:a + 5] = b"Beep\0"
console subsystem|image[pe + 0x5c] = 3
CASES
echo "ok: every broken copy rejected"

# The setup program's resources, walked from the PE header: exactly one "EXE"
# resource, id 582, whose data is the built cleanup program.
python3 - "$BUILD_DIR/app/setup.exe" "$CLEANUP_EXE" "$SOURCE_DIR/tests/wine" <<'PY' || fail "setup.exe does not carry cleanup.exe as EXE 582"
import sys
sys.path.insert(0, sys.argv[3])
import peinfo
setup = open(sys.argv[1], "rb").read()
cleanup = open(sys.argv[2], "rb").read()
found = peinfo.resources(setup, "EXE")
print("EXE resources in setup.exe:", [(name, len(data)) for name, data in found])
sys.exit(0 if found == [(582, cleanup)] else 1)
PY
echo "ok: setup.exe carries cleanup.exe byte for byte as EXE 582"
