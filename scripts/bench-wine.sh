#!/usr/bin/env bash
# The install and uninstall runs under Wine against real peers: installers of the
# real-scale tree (scripts/make-realscale.sh) made by makensis (Debian's nsis,
# scripts/deps.sh --bench), one zlib and one /SOLID lzma, each with File /r of
# every group and an uninstaller of per-file Delete and RMDir of the emptied
# folders; and the write floor (bench/wine_floor.cpp), which unpacks an
# uncompressed tar of the tree with plain file calls. bench/wine_bench.py runs
# them side by side in one prefix, alternating. Not part of the test command.
#
#   scripts/bench-wine.sh [WORK_DIR] [ROUNDS]     (build/bench-wine, 3)
#
# Its last line: wine silent/floor=R0 install/nsis-zlib=R1 install/nsis-lzma=R2 install/floor=R3 uninstall/nsis=R4
# (each R our median over the peer's; R0 that of the silent installation, Setup.exe /S). BENCH_WINE_PERF=DIR records perf -a of
# each of our runs into DIR.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."

work=${1:-build/bench-wine}
rounds=${2:-3}
[ -x build/host/tools/pkgtool ] && [ -f build/windows/app/setup.exe ] && [ -f build/windows/bench/wine_floor.exe ] &&
  [ -f build/windows/tests/wine/helpers/winprobe.exe ] || scripts/build.sh
command -v makensis >/dev/null || { echo "bench-wine: makensis is missing (scripts/deps.sh --bench)" >&2; exit 1; }

scripts/make-realscale.sh "$work"
work=$(cd "$work" && pwd)

# The peers are made again whenever the setup program was.
scripts/realscale-tar.sh "$work"

# The uninstaller's lines: every file, then every folder deepest first.
nsis_uninstall_lines() {
  (cd "$work/groups" && for g in 0 1 2 3 4 5 6 7 8; do (cd "$g" && find . -type f); done) |
    sed 's|^\./||; s|/|\\|g; s|^\(.*\)$|  Delete "$INSTDIR\\\1"|'
  (cd "$work/groups" && for g in 0 1 2 3 4 5 6 7 8; do (cd "$g" && find . -mindepth 1 -type d); done) |
    sed 's|^\./||' | sort -u | awk -F/ '{ print NF "\t" $0 }' | sort -t$'\t' -k1,1nr -k2 | cut -f2 |
    sed 's|/|\\|g; s|^\(.*\)$|  RMDir "$INSTDIR\\\1"|'
}

# The peer installers depend on the tree alone (the manifest less its stub line),
# not on our program: a new setup program does not make them again.
tree_sum=$(grep -v '^stub ' "$work/files" | sha256sum | cut -d' ' -f1)
for kind in zlib lzma; do
  exe=$work/nsis-$kind.exe
  if [ -f "$exe" ] && [ "$(cat "$exe.tree" 2>/dev/null)" = "$tree_sum" ]; then continue; fi
  script=$work/nsis-$kind.nsi
  {
    echo 'Unicode true'
    if [ "$kind" = lzma ]; then echo 'SetCompressor /SOLID lzma'; else echo 'SetCompressor zlib'; fi
    echo 'Name "bench"'
    echo "OutFile \"$exe.new\""
    echo 'InstallDir "C:\bench\nsis"'
    echo 'RequestExecutionLevel user'
    echo 'Section'
    echo '  SetOutPath "$INSTDIR"'
    for g in 0 1 2 3 4 5 6 7 8; do echo "  File /r \"$work/groups/$g/*\""; done
    echo '  WriteUninstaller "$INSTDIR\uninst.exe"'
    echo 'SectionEnd'
    echo 'Section "Uninstall"'
    nsis_uninstall_lines
    echo '  Delete "$INSTDIR\uninst.exe"'
    echo '  RMDir "$INSTDIR"'
    echo 'SectionEnd'
  } >"$script"
  echo "bench-wine: makensis $kind ..." >&2
  makensis -V1 "$script" >&2
  mv "$exe.new" "$exe"
  echo "$tree_sum" >"$exe.tree"
done

python3 bench/wine_bench.py --work "$work" --rounds "$rounds" --build-dir build/windows \
  --setup "$work/Setup.exe" --nsis-zlib "$work/nsis-zlib.exe" --nsis-lzma "$work/nsis-lzma.exe" \
  --floor build/windows/bench/wine_floor.exe --tar "$work/tree.tar" ${BENCH_WINE_PERF:+--perf "$BENCH_WINE_PERF"}
