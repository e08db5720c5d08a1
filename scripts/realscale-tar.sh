#!/usr/bin/env bash
# The uncompressed tar of a real-scale tree (scripts/make-realscale.sh) as the
# setup program installs it, the nine groups in one folder: DIR/tree.tar, made
# again when DIR/Setup.exe is newer. For the peers of the Wine benchmarks.
#
#   scripts/realscale-tar.sh DIR
set -euo pipefail
work=${1:?usage: realscale-tar.sh DIR}
if [ ! -f "$work/tree.tar" ] || [ "$work/tree.tar" -ot "$work/Setup.exe" ]; then
  args=()
  for g in 0 1 2 3 4 5 6 7 8; do args+=(-C "$work/groups/$g" .); done
  tar -cf "$work/tree.tar.new" "${args[@]}"
  mv "$work/tree.tar.new" "$work/tree.tar"
fi
