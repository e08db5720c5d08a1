# A setup program built by pkgtool and then signed with Authenticode (a
# throw-away certificate made here): osslsigncode accepts the signature, pkgtool
# list and verify accept the signed file, and signing left the package where it
# was (it appends the certificate table behind the last section and changes only
# the checksum and the security directory entry of the headers). The signed
# program's installation and uninstallation under Wine are the e2e scenarios
# e2e_signed_install and e2e_signed_uninstall_self. No Wine needed.
set -euo pipefail
PKGTOOL=${PKGTOOL:-$SOURCE_DIR/build/host/tools/pkgtool}
WORK=$(mktemp -d /tmp/signed.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }

"$SOURCE_DIR/scripts/make-demo.sh" "$(dirname "$(dirname "$PKGTOOL")")" "$BUILD_DIR" "$WORK/demo" >/dev/null
"$SOURCE_DIR/scripts/sign-setup.sh" "$WORK/demo/Setup.exe" "$WORK/Signed.exe" "$WORK/cert" >/dev/null
check "osslsigncode accepts the signature" \
  bash -c "osslsigncode verify -CAfile '$WORK/cert/cert.pem' -in '$WORK/Signed.exe' >'$WORK/verify.txt' 2>&1"
"$PKGTOOL" list "$WORK/demo/Setup.exe" --json >"$WORK/plain.json"
check "pkgtool list accepts the signed file" bash -c "'$PKGTOOL' list '$WORK/Signed.exe' --json >'$WORK/signed.json'"
check "pkgtool verify accepts the signed file" "$PKGTOOL" verify "$WORK/Signed.exe"
python3 - "$WORK/demo/Setup.exe" "$WORK/Signed.exe" "$WORK/plain.json" "$WORK/signed.json" <<'PY' || fail "signing moved or changed the package"
import json, struct, sys
plain, signed = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
a, b = json.load(open(sys.argv[3])), json.load(open(sys.argv[4]))
assert a["location"] == b["location"] and a["header"] == b["header"] and a["groups"] == b["groups"]
pe = struct.unpack_from("<I", plain, 60)[0]
checksum, security = pe + 24 + 64, pe + 24 + 128
diff = [i for i in range(len(plain)) if plain[i] != signed[i]]
assert all(checksum <= i < checksum + 4 or security <= i < security + 8 for i in diff), diff[:5]
offset, size = struct.unpack_from("<II", signed, security)
assert offset >= len(plain) and offset + size == len(signed), (offset, size, len(plain))
n = (a["location"]["streamsOffset"] + 511) & ~511
print("certificate table at %d, %d bytes; the uninstaller image copies the first %d bytes" % (offset, size, n))
PY
echo "ok: the package, its lists and streams are where they were; only the checksum and the certificate entry changed"
