# The install and uninstall runs on Windows files: a package built by pkgtool is
# unpacked byte for byte with the build time as each file's time (in a time zone
# one hour east of UTC), the uninstaller image reads as the same package, and the
# uninstall run removes it all - started as Uninstal.exe it hands its own file
# to the real cleanup program, which deletes it after the run has ended; started
# from elsewhere it deletes Uninstal.exe and the emptied folder itself.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/engine_lib.sh"

PKGTOOL=${PKGTOOL:-$BUILD_DIR/../host/tools/pkgtool}
[ -x "$PKGTOOL" ] || fail "missing $PKGTOOL (the host build makes it: scripts/build.sh)"
export TZ=UTC-1

DEST='C:\Program Files\Tovan'
DIR=$(unix_path "$DEST")
SRC="$WINEPREFIX/source"
mkdir -p "$SRC/0/HELP" "$SRC/3/PICS/SEA"
for i in 1 2 3; do cat /usr/share/common-licenses/GPL-3; done >"$SRC/0/TOVAN.EXE"  # a few refills
cp /usr/share/common-licenses/Apache-2.0 "$SRC/0/HELP/README.TXT"
: >"$SRC/0/EMPTY.DAT"
cp /usr/share/common-licenses/MPL-2.0 "$SRC/3/PICS/SEA/WAVES.TXT"
"$PKGTOOL" build --stub "$SETUP_EXE" --out "$(unix_path 'C:\Setup.exe')" --time "2026-12-01 12:00:00" \
  --level fast --group 0="$SRC/0" --group 3="$SRC/3" >/dev/null 2>&1 || fail "pkgtool build"
STAMP=$(date -u -d "2026-12-01 11:00:00" +%s)  # 12:00 in UTC+1

install() {
  out=$(engine install en "$DEST" 100100000 'C:\Setup.exe') || fail "install failed"
  expect "the install run ends on page 5" "$out" "page 5"
}

echo "== install"
install
for f in TOVAN.EXE HELP/README.TXT EMPTY.DAT; do
  check "$f unpacked" cmp -s "$SRC/0/$f" "$DIR/$f"
  expect "$f time" "$(stat -c %Y "$DIR/$f")" "$STAMP"
done
check "PICS/SEA/WAVES.TXT unpacked" cmp -s "$SRC/3/PICS/SEA/WAVES.TXT" "$DIR/PICS/SEA/WAVES.TXT"
expect "Uninstal.exe time" "$(stat -c %Y "$DIR/Uninstal.exe")" "$STAMP"
# The same header, lists, checksum and stream positions; only the file and the
# patched section size differ.
same_package() { "$PKGTOOL" list "$1" --json | grep -v '"file"\|"fileSize"\|"packageRawSize"'; }
check "the uninstaller image reads as the same package" \
  cmp -s <(same_package "$(unix_path 'C:\Setup.exe')") <(same_package "$DIR/Uninstal.exe")
expect "the record" "$(reg_get "$VERSION_KEY" Path)" "$DEST"

echo "== uninstall as Uninstal.exe, with a file of the user's"
cp "$ENGINERUN_EXE" "$DIR/Uninstal.exe"
mkdir -p "$DIR/MYWORK"
echo mine >"$DIR/MYWORK/NOTES.TXT"
out=$(timeout 120 wine "$DIR/Uninstal.exe" uninstall en "$DEST" 'C:\Setup.exe' 2>/dev/null | tr -d '\r')
echo "$out"
pending=$(sed -n 's/^pending "\(.*\)"$/\1/p' <<<"$out")
check "ends on page 6" grep -qx "page 6" <<<"$out"
check "a cleanup program is pending (\"$pending\")" grep -q '\\~TEMP[0-9]*\.EXE$' <<<"$pending"
for i in $(seq 200); do
  [ -e "$DIR/Uninstal.exe" ] || break
  sleep 0.1
done
check "the cleanup program deleted Uninstal.exe" [ ! -e "$DIR/Uninstal.exe" ]
check "the package files and their folders are gone" [ "$(cd "$DIR" && find . | sort | tr '\n' ' ')" = ". ./MYWORK ./MYWORK/NOTES.TXT " ]
check "the cleanup program stays in the temporary folder" [ -f "$(unix_path "$pending")" ]
check "its file area holds the uninstaller" \
  python3 -c "import sys; d=open(sys.argv[1],'rb').read(); sys.exit(b'C:\\\\Program Files\\\\Tovan\\\\Uninstal.exe\0' not in d)" \
  "$(unix_path "$pending")"
check "the record is gone" bash -c "! timeout 60 wine reg query '$VERSION_KEY' >/dev/null 2>&1"
timeout 60 wineserver -w  # the cleanup program's folder attempts end

echo "== uninstall started from elsewhere"
rm -rf "$DIR"
install
out=$(engine uninstall en "$DEST" 'C:\Setup.exe')
expect "ends on page 6, nothing pending" "$out" "page 6"
check "Uninstal.exe deleted directly, the emptied folder removed" [ ! -e "$DIR" ]
