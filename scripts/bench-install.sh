#!/usr/bin/env bash
# The install benchmark: makes the real-scale package and one a tenth of its size
# (scripts/make-realscale.sh), an uncompressed tar and a zip -6 archive of the
# same tree, and runs build/host/bench/install_bench on them.
#
#   scripts/bench-install.sh [WORK_DIR] [ROUNDS]     (build/bench-install, 9)
#
# Its last line: install/tar=R1 install/unzip=R2 uninstall/rm=R3 memory full/tenth=R4
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."

work=${1:-build/bench-install}
rounds=${2:-9}
[ -x build/host/bench/install_bench ] && [ -f build/windows/app/setup.exe ] || scripts/build.sh
for tool in tar zip unzip; do
  command -v "$tool" >/dev/null || { echo "bench-install: $tool is missing (scripts/deps.sh)" >&2; exit 1; }
done

scripts/make-realscale.sh "$work/full"
scripts/make-realscale.sh "$work/tenth" 10

# The archives hold the tree as the setup program installs it: the nine groups'
# files in one folder.
full=$(cd "$work/full" && pwd)
if [ ! -f "$full/tree.zip" ] || [ "$full/tree.zip" -ot "$full/Setup.exe" ]; then
  rm -f "$full/tree.tar" "$full/tree.zip"
  args=()
  for g in 0 1 2 3 4 5 6 7 8; do args+=(-C "$full/groups/$g" .); done
  tar -cf "$full/tree.tar" "${args[@]}"
  for g in 0 1 2 3 4 5 6 7 8; do
    (cd "$full/groups/$g" && zip -6 -r -q "$full/tree.zip.new" .)
  done
  mv "$full/tree.zip.new" "$full/tree.zip"
fi

build/host/bench/install_bench --setup "$work/full/Setup.exe" --tenth "$work/tenth/Setup.exe" \
  --tar "$work/full/tree.tar" --zip "$work/full/tree.zip" --work "$work/run" --rounds "$rounds"
rm -rf "$work/run"
