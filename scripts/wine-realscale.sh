#!/usr/bin/env bash
# The real-scale run: the real-scale setup program of the install benchmark
# (scripts/make-realscale.sh: 10,853 files, 445 MB in nine groups) installed and
# uninstalled under Wine by the install and uninstall-self scenarios of
# scripts/wine-e2e, every file's bytes, checksum and time stamp checked; then, for
# scale, tar -x of the same tree into Wine's drive and rm -rf of it. The times are
# informational (Wine is not the reference platform). Not part of the test command.
#
#   scripts/wine-realscale.sh [WORK_DIR]        (build/realscale)
#
# Its last lines: the install and uninstall runs (Start to the final page) beside
# tar -x and rm -rf of the same tree.
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-build/realscale}
[ -x build/host/tools/pkgtool ] && [ -f build/windows/app/setup.exe ] &&
  [ -f build/windows/tests/wine/helpers/winprobe.exe ] || scripts/build.sh
scripts/make-realscale.sh "$work"
work=$(cd "$work" && pwd)

# The tree as the setup program installs it: the nine groups in one folder.
scripts/realscale-tar.sh "$work"

log=$work/wine-e2e.log
: >"$log"
for scenario in install uninstall-self; do
  echo "=== $scenario"
  scripts/wine-e2e "$work/Setup.exe" "$scenario" | tee -a "$log" | grep -v '^ok: '
done

# tar -x of the same tree into the drive of a prefix like the scenarios' own.
. scripts/wine-env.sh
wine_new_prefix build/windows/wineprefix-clean
trap 'rm -rf "$WINEPREFIX"' EXIT
into="$WINEPREFIX/drive_c/Program Files/Tovan"
mkdir -p "$into"
seconds() { local t0=$1; echo "$(date +%s.%N) $t0" | awk '{ printf "%.1f", $1 - $2 }'; }
t0=$(date +%s.%N)
tar -xf "$work/tree.tar" -C "$into"
tar_s=$(seconds "$t0")
t0=$(date +%s.%N)
rm -rf "$into"
rm_s=$(seconds "$t0")

echo "=== real scale: $(grep -v '^stub ' "$work/files" | awk -F'\t' '{ n++; b += $2 } END { printf "%d files, %.0f MB", n, b / 1e6 }')"
grep '^time: ' "$log" | sed 's/^time: //'
echo "tar -x of the same tree into Wine's drive: $tar_s s"
echo "rm -rf of it: $rm_s s"
