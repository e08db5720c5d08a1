#!/usr/bin/env bash
# Builds the sample setup program build/sample/Setup.exe: the Windows stub with a
# small package made from files of this project (one folder per group), packed by
# pkgtool. Usage: scripts/make-sample.sh [build-dir-of-host] [build-dir-of-windows]
set -euo pipefail
cd "$(dirname "$0")/.."
host=${1:-build/host}
windows=${2:-build/windows}
out=build/sample
src=$out/groups
rm -rf "$src"
mkdir -p "$src"/{0,1,2,3,4,5,6,7,8}

# 0 main program, 1 examples, 2 items, 3 pictures, 4 sprites, 5 sounds, 6 music,
# 7 other libraries, 8 sprite sources: small stand-ins from the project itself.
cp README.md "$src/0/README.TXT"
cp "$windows/cleanup/cleanup.exe" "$src/0/TOVAN.EXE"
mkdir -p "$src/1/EXAMPLES"
cp docs/DESIGN.md "$src/1/EXAMPLES/DESIGN.TXT"
cp resources/icon1.ico "$src/2/TOVAN.ICO"
mkdir -p "$src/3/PICTURES"
for f in resources/bitmaps/b574.bmp resources/bitmaps/b580.bmp resources/bitmaps/b581.bmp resources/bitmaps/b599.bmp; do
  cp "$f" "$src/3/PICTURES/$(basename "$f" | tr a-z A-Z)"
done
cp resources/bitmaps/b623.bmp "$src/4/STAR.BMP"
head -c 65536 /dev/zero > "$src/5/SILENCE.RAW"
printf 'MThd sample\n' > "$src/6/SAMPLE.MID"
cp resources/cursor555.cur "$src/7/HAND.CUR"
cp resources/bitmaps/b627.bmp "$src/8/STARSRC.BMP"

args=()
for g in 0 1 2 3 4 5 6 7 8; do args+=(--group "$g=$src/$g"); done
"$host/tools/pkgtool" build --stub "$windows/app/setup.exe" --out "$out/Setup.exe" \
  --time "2026-12-01 12:00:00" --level normal "${args[@]}"
"$host/tools/pkgtool" verify "$out/Setup.exe"
