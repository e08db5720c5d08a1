#!/usr/bin/env bash
# Builds the demo setup program build/demo/Setup.exe: a sample application tree
# spread over all nine groups, made from files this machine's set-up installs
# (Wine's DLLs, documentation, icons) and from the project, packed by pkgtool.
# The tree has nested folders, Czech names, an empty file and one large file of
# about 8 MB followed by smaller ones, so that an installation can be broken off
# in the middle of a file.
#   scripts/make-demo.sh [build-dir-of-host] [build-dir-of-windows] [out-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
host=${1:-build/host}
windows=${2:-build/windows}
out=${3:-build/demo}
src=$out/tree
rm -rf "$src"
mkdir -p "$src"/{0,1,2,3,4,5,6,7,8}
dlls=/usr/lib/i386-linux-gnu/wine/i386-windows

# 0 main program
cp "$windows/cleanup/cleanup.exe" "$src/0/TOVAN.EXE"
cp README.md "$src/0/ČTIMNE.TXT"
cp docs/DESIGN.md "$src/0/DESIGN.TXT"
# 1 examples: nested folders with Czech names, an empty file
mkdir -p "$src/1/PŘÍKLADY/ŽLUŤOUČKÝ KŮŇ" "$src/1/PŘÍKLADY/HRY/LOGIKA"
printf 'Příliš žluťoučký kůň úpěl ďábelské ódy.\r\n' >"$src/1/PŘÍKLADY/ŽLUŤOUČKÝ KŮŇ/ÓDA.TXT"
: >"$src/1/PŘÍKLADY/PRÁZDNÝ.TXT"
for d in bash coreutils grep sed tar; do
  [ -f "/usr/share/doc/$d/copyright" ] && cp "/usr/share/doc/$d/copyright" "$src/1/PŘÍKLADY/HRY/LOGIKA/${d^^}.TXT"
done
# 2 items, 4 sprites, 8 sprite sources: icons and the wizard's bitmaps
mkdir -p "$src/2/ITEMS" "$src/4/SPRITES" "$src/8/SOURCES"
find /usr/share/icons/Adwaita/32x32 -name '*.png' | sort | sed -n '1,40p' | while read -r f; do
  cp "$f" "$src/2/ITEMS/$(basename "$f" | tr 'a-z-' 'A-Z_')"
done
for f in resources/bitmaps/b6[0-2]*.bmp; do cp "$f" "$src/4/SPRITES/$(basename "$f" | tr a-z A-Z)"; done
for f in resources/bitmaps/b5*.bmp; do cp "$f" "$src/8/SOURCES/$(basename "$f" | tr a-z A-Z)"; done
# 3 pictures
mkdir -p "$src/3/OBRÁZKY"
cp docs/*.png "$src/3/OBRÁZKY/"
# 5 sounds: one large file of noise (it does not compress) and two small ones after it
mkdir -p "$src/5/ZVUKY"
python3 - "$src/5/ZVUKY" <<'PY'
import random, sys
r = random.Random(2026)
open(sys.argv[1] + "/BOUŘKA.WAV", "wb").write(bytes(r.getrandbits(8) for _ in range(8 << 20)))
open(sys.argv[1] + "/CVAK.WAV", "wb").write(bytes(r.getrandbits(8) for _ in range(3000)))
open(sys.argv[1] + "/TICHO.WAV", "wb").write(bytes(44100))
PY
# 6 music
mkdir -p "$src/6/HUDBA"
printf 'MThd demo\n' >"$src/6/HUDBA/UKÁZKA.MID"
# 7 other libraries: a few of Wine's DLLs
mkdir -p "$src/7/LIB"
for f in kernel32 user32 gdi32 version; do
  [ -f "$dlls/$f.dll" ] && cp "$dlls/$f.dll" "$src/7/LIB/${f^^}.DLL"
done

args=()
for g in 0 1 2 3 4 5 6 7 8; do args+=(--group "$g=$src/$g"); done
"$host/tools/pkgtool" build --stub "$windows/app/setup.exe" --out "$out/Setup.exe" \
  --time "2026-12-01 12:00:00" --level fast "${args[@]}"
"$host/tools/pkgtool" verify "$out/Setup.exe" | tail -1
