#!/usr/bin/env bash
# pkgtool round trip: build a setup file from real folders (Czech names, nested
# folders, an empty group, a part of /usr/share/doc), list, verify and extract it
# through the setup program's reader and decoder, and compare every file and its
# time stamp with the source; then the failures: damaged stream, damaged list,
# a stub without room, a name outside code page 1250, an odd build time - each a
# clear error with a non-zero exit and no output file left behind. Without --time
# the build time is the even second at or before now.
#
#   pkgtool_roundtrip_test.sh PKGTOOL
set -euo pipefail

pkgtool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# A zone with summer time (Central Europe, as a rule: no time zone data needed);
# the build time is local time.
export TZ=CET-1CEST,M3.5.0,M10.5.0/3
build_time="2023-07-15 14:05:08"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs a command that must fail; its stderr must contain the given text.
expect_failure() {
  local text=$1
  shift
  if "$@" >out.txt 2>err.txt; then fail "succeeded: $*"; fi
  grep -qF -- "$text" err.txt || fail "'$*' said: $(cat err.txt) (wanted: $text)"
  [ "$(wc -l <err.txt)" -eq 1 ] || fail "'$*' said more than one line: $(cat err.txt)"
}

# A minimal PE32 image (1024 bytes, one section) as the stub: smaller than the
# 8192 bytes the reader wants, so the build must make the file long enough.
make_stub() {
  python3 - "$1" "$2" <<'EOF'
import struct, sys
sections = int(sys.argv[2])
f = bytearray(1024)
f[0:2] = b'MZ'
struct.pack_into('<i', f, 60, 128)
pe = 128
f[pe:pe + 4] = b'PE\0\0'
struct.pack_into('<HHIIIHH', f, pe + 4, 0x14c, sections, 0, 0, 0, 224, 0x0102)
o = pe + 24
struct.pack_into('<H', f, o, 0x10b)
struct.pack_into('<I', f, o + 16, 0x1000)
struct.pack_into('<I', f, o + 28, 0x400000)
struct.pack_into('<II', f, o + 32, 0x1000, 0x200)
struct.pack_into('<II', f, o + 56, 0x1000 + 0x1000 * sections, 0x200)
struct.pack_into('<H', f, o + 68, 2)
struct.pack_into('<I', f, o + 92, 16)
for i in range(sections):
    s = o + 224 + 40 * i
    f[s:s + 8] = b'.text%d\0\0' % i if i < 10 else b'.t%d\0\0\0\0' % i
    # the first section's data starts right behind the headers
    struct.pack_into('<IIII', f, s + 8, 0x10, 0x1000 * (i + 1), 0x200 if i == 0 else 0, 0x200 if i == 0 else 0)
    struct.pack_into('<I', f, s + 36, 0x60000020)
open(sys.argv[1], 'wb').write(f)
EOF
}

# ---- sources
make_stub stub.exe 1
mkdir -p "src0/Složka/Podsložka" src0/nested/a/b/c src3 empty
printf 'Příliš žluťoučký kůň úpěl ďábelské ódy.\n' > "src0/příliš žluťoučký.txt"
head -c 16384 /dev/urandom > "src0/Složka/Podsložka/kůň.bin"
head -c 16385 /dev/zero > "src0/Složka/16385 nul.bin"
: > src0/nested/a/b/c/empty.txt
seq 1 20000 > src0/nested/a/numbers.txt
doc=/usr/share/doc/bash
[ -d "$doc" ] || doc=/usr/share/doc/$(ls /usr/share/doc | head -1)
cp -rL "$doc" src3/doc
touch -d "2001-01-01 00:00:00" "src0/příliš žluťoučký.txt"

# ---- build, twice: byte-identical
"$pkgtool" build --stub stub.exe --out setup.exe --group 0=src0 --group 3=src3 --group 5=empty \
  --time "$build_time" --level best
"$pkgtool" build --stub stub.exe --out again.exe --group 5=empty --group 3=src3 --group 0=src0 \
  --time "$build_time" --level best
cmp setup.exe again.exe || fail "two builds differ"
size=$(stat -c %s setup.exe)
[ "$size" -ge 8192 ] || fail "setup file of $size bytes is shorter than the reader's 8192"
[ $((size % 512)) -eq 0 ] || fail "setup file does not end at a whole raw-data unit"

# ---- list
"$pkgtool" list setup.exe --json > list.json
python3 - list.json "$build_time" <<'EOF' || fail "list --json"
import json, sys
j = json.load(open(sys.argv[1]))
assert j["header"]["buildTime"] == sys.argv[2], j["header"]
groups = j["groups"]
assert [g["fileCount"] for g in groups][:6] == [5, 0, 0, len(groups[3]["files"]), 0, 0]
assert groups[3]["fileCount"] > 0
for g in groups:
    if g["fileCount"] == 0:
        assert g["streamLength"] == 9, g          # the smallest valid stream
names = [f["name"] for f in groups[0]["files"]]
assert names == sorted(names, key=lambda n: n.encode("cp1250")), names
assert "Složka\\Podsložka\\kůň.bin" in names, names
assert "příliš žluťoučký.txt" in names, names
sizes = {f["name"]: f["size"] for f in groups[0]["files"]}
assert sizes["Složka\\16385 nul.bin"] == 16385
# whole 16 KB units: kůň.bin (16384) 16, 16385 nul.bin 32, empty.txt 0, the text 16, numbers.txt 112
assert sizes["nested/a/b/c/empty.txt".replace("/", "\\")] == 0
assert groups[0]["sizeKB"] == 16 + 32 + 0 + 16 + 112, groups[0]["sizeKB"]
loc = j["location"]
assert loc["packageOffset"] == 7680 and loc["packageRawSize"] % 512 == 0, loc
EOF
"$pkgtool" list setup.exe | grep -qF "příliš žluťoučký.txt" || fail "list shows names in UTF-8"

# ---- verify
"$pkgtool" verify setup.exe > verify.txt || fail "verify: $(cat verify.txt)"
grep -q "all files sound" verify.txt || fail "verify summary"

# ---- extract and compare with the sources, time stamps included
"$pkgtool" extract setup.exe out0 --groups 0
"$pkgtool" extract setup.exe out3 --groups 3
for pair in "src0 out0" "src3 out3"; do
  set -- $pair
  (cd "$1" && find . -type f | sort) > a.lst
  (cd "$2" && find . -type f | sort) > b.lst
  cmp -s a.lst b.lst || fail "$2 holds other files than $1"
  while IFS= read -r f; do
    cmp -s "$1/$f" "$2/$f" || fail "$2/$f differs"
    [ "$(date -r "$2/$f" '+%Y-%m-%d %H:%M:%S')" = "$build_time" ] || fail "$2/$f is not stamped with the build time"
  done < a.lst
done
want=$(date -d "2023-07-15 12:05:08 UTC" +%s)
[ "$(stat -c %Y "out0/příliš žluťoučký.txt")" = "$want" ] || fail "the build time is not taken as local time"
[ -z "$(find out0 out3 -name '.pkgtool-*')" ] || fail "temporary files left"

# ---- a name whose last part has the 255 bytes a Linux file system allows: the
# temporary file must not lengthen it
long=$(printf 'L%.0s' $(seq 251)).txt
mkdir -p srclong/sub
echo long > "srclong/$long"
echo short > srclong/sub/x.txt
"$pkgtool" build --stub stub.exe --out long.exe --group 1=srclong --time "$build_time"
"$pkgtool" extract long.exe outlong
cmp -s "srclong/$long" "outlong/$long" || fail "the file with a 255-byte name was not extracted"
cmp -s srclong/sub/x.txt outlong/sub/x.txt || fail "the file beside it was not extracted"
[ -z "$(find outlong -name '.pkgtool-*')" ] || fail "temporary files left"

# ---- a damaged stream byte: verify names the file, extract stops there and leaves no partial file
python3 - setup.exe list.json <<'EOF'
import json, sys
j = json.load(open(sys.argv[2]))
g = j["groups"][3]
data = bytearray(open(sys.argv[1], "rb").read())
pos = g["streamOffset"] + g["streamLength"] // 2
data[pos] ^= 0x55
open("damaged.exe", "wb").write(data)
EOF
if "$pkgtool" verify damaged.exe > verify.txt 2>&1; then fail "verify passed a damaged stream"; fi
grep -qF 'damaged: doc\' verify.txt || fail "verify names no damaged file: $(cat verify.txt)"
expect_failure "is damaged" "$pkgtool" extract damaged.exe outd --groups 3
first=$(grep -m1 "damaged: " verify.txt | sed 's/.*damaged: //')
grep -qF "$first" err.txt || fail "extract does not name the first damaged file $first"
[ ! -e "outd/${first//\\//}" ] || fail "the damaged file was left behind"
[ -d outd/doc ] || fail "extract did not get as far as the damaged file"
[ -z "$(find outd -name '.pkgtool-*')" ] || fail "temporary files left"
if "$pkgtool" verify damaged.exe --json > verify.json; then fail "verify --json passed a damaged stream"; fi
python3 -c 'import json,sys; j=json.load(open("verify.json")); assert not j["ok"] and j["groups"][0]["ok"] and j["groups"][3]["damaged"]' ||
  fail "verify --json"

# ---- a damaged list byte: the reader refuses the file
python3 - setup.exe list.json <<'EOF'
import json, sys
j = json.load(open(sys.argv[2]))
data = bytearray(open(sys.argv[1], "rb").read())
data[j["location"]["packageOffset"] + 160 + 4] ^= 1   # checksum of the first entry
open("badlist.exe", "wb").write(data)
EOF
expect_failure "refuses" "$pkgtool" list badlist.exe
expect_failure "refuses" "$pkgtool" verify badlist.exe

# ---- a name Windows would not create as written: the reader refuses the package
# as damaged, and list, verify and extract name the entry (the checksum is made
# right again, so that only the name is wrong)
mkdir -p srcdev/DIR && echo device > srcdev/DIR/COMA.TXT
"$pkgtool" build --stub stub.exe --out device.exe --group 2=srcdev --time "$build_time" > /dev/null
python3 - device.exe <<'EOF'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
off = data.index(b"SET\x09")
at = data.index(b"DIR\\COMA.TXT", off)
data[at + 7] = ord("1")
lists = sum(struct.unpack_from("<I", data, off + 16 + 16 * g + 8)[0] for g in range(9))
s = 0
for b in data[off + 8:off + 160 + lists]:
    s = (s + b) & 0xFFFFFFFF
    s = ((s << 1) | (s >> 31)) & 0xFFFFFFFF
struct.pack_into("<I", data, off + 4, s)
open("devicename.exe", "wb").write(data)
EOF
refusal='group 2: the listed name "DIR\COM1.TXT": a device name'
expect_failure "$refusal" "$pkgtool" list devicename.exe
expect_failure "$refusal" "$pkgtool" verify devicename.exe
expect_failure "$refusal" "$pkgtool" extract devicename.exe outdev
[ ! -e outdev ] || fail "extract wrote something of a package it refuses"

# ---- the file cut like the uninstaller image (behind the lists, rounded up to 512
# bytes): the reader takes it, but there is nothing to unpack
head -c "$(python3 -c 'import json; print((json.load(open("list.json"))["location"]["streamsOffset"] + 511) // 512 * 512)')" setup.exe > cut.exe
"$pkgtool" list cut.exe > /dev/null || fail "list of a file without streams"
expect_failure "no streams" "$pkgtool" verify cut.exe

# ---- without --time the build time is now, rounded down to an even second; the
# tool's clock stands at an odd one (14:05:09 local, 12:05:09 UTC)
cat > now.c <<'EOF'
#include <time.h>
time_t time(time_t* t) {
  time_t now = 1689422709;
  if (t) *t = now;
  return now;
}
EOF
cc -shared -fPIC -o now.so now.c
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" LD_PRELOAD="$PWD/now.so" \
  "$pkgtool" build --stub stub.exe --out now.exe --group 0=src0 --level fast > /dev/null
"$pkgtool" list now.exe --json > now.json
python3 - now.json <<'EOF' || fail "the default build time is not the even second before now"
import json, sys
got = json.load(open(sys.argv[1]))["header"]["buildTime"]
assert got == "2023-07-15 14:05:08", got
EOF

# ---- build failures leave no output behind
make_stub full.exe 12   # section table reaches the first section's data
expect_failure "no room for one more section header" \
  "$pkgtool" build --stub full.exe --out bad.exe --group 0=src0
mkdir -p src9 && echo x > "src9/日本.txt"
expect_failure "not in code page 1250" "$pkgtool" build --stub stub.exe --out bad.exe --group 0=src9
# names Windows does not create as written: each refused, the file named
while IFS=';' read -r name problem; do
  rm -rf srcbad && mkdir -p "srcbad/$(dirname "$name")" && echo x > "srcbad/$name"
  expect_failure "srcbad/$name: $problem" "$pkgtool" build --stub stub.exe --out bad.exe --group 0=srcbad
done <<'NAMES'
CON.txt;a device name
nul;a device name
sub/lpt9.log/x.txt;a device name
trailing.;a name that ends in a dot or a space
trailing ;a name that ends in a dot or a space
dir./x;a name that ends in a dot or a space
what?;a character that Windows does not allow
a<b;a character that Windows does not allow
say "hi";a character that Windows does not allow
a|b;a character that Windows does not allow
star*;a character that Windows does not allow
NAMES
expect_failure "--time" "$pkgtool" build --stub stub.exe --out bad.exe --time "2023-02-29 10:00:00"
# FAT drives keep file times in 2-second steps: an odd second would match no installed file there.
expect_failure "odd second: FAT drives keep file times in 2-second steps" \
  "$pkgtool" build --stub stub.exe --out bad.exe --group 0=src0 --time "2023-07-15 14:05:09"
expect_failure "given twice" "$pkgtool" build --stub stub.exe --out bad.exe --group 1=src0 --group 1=src3
[ -z "$(ls bad.exe* 2>/dev/null)" ] || fail "a failed build left $(ls bad.exe*)"

# ---- raw streams
head -c 300000 setup.exe > raw.bin
for level in fast normal best; do
  "$pkgtool" encode --level $level < raw.bin | "$pkgtool" decode | cmp -s - raw.bin || fail "encode/decode $level"
done
"$pkgtool" encode < /dev/null | cmp -s - <(printf '\x1bXCD\0\0\x0f\0\xff') || fail "empty stream"

echo "pkgtool round trip: ok"
