#!/usr/bin/env bash
# Assembles the reproducible mixed corpus of the XCD benchmark from files that
# the project's own set-up installs: the Windows DLLs of wine32, /usr/share/doc
# and /usr/share/icons.
#
#   scripts/bench-corpus.sh OUT [CAP_MB]     (CAP_MB defaults to 384)
#
# Regular files only (no symbolic links, so nothing twice), each source in byte
# order of its paths. Files are taken one at a time from whichever source has
# given the fewest bytes so far, until the cap would be passed; a source that
# runs out leaves the rest to the others. The corpus is the sources' chosen
# files concatenated, source after source, each in path order: like groups of a
# package. A manifest (OUT.files) lists the files with their sizes.
set -euo pipefail
export LC_ALL=C

out=${1:?usage: bench-corpus.sh OUT [CAP_MB]}
cap_mb=${2:-384}
sources=(/usr/lib/i386-linux-gnu/wine/i386-windows /usr/share/doc /usr/share/icons)

lists=()
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for i in "${!sources[@]}"; do
  src=${sources[$i]}
  if [ ! -d "$src" ]; then
    echo "bench-corpus: $src is missing (run scripts/deps.sh)" >&2
    exit 1
  fi
  find "$src" -type f -printf '%s\t%p\n' | sort -t $'\t' -k2,2 > "$tmp/$i"
  lists+=("$tmp/$i")
done

# Balanced pick: from the source with the fewest bytes so far, its next file.
awk -F'\t' -v cap=$((cap_mb * 1024 * 1024)) -v n=${#lists[@]} '
  FNR == 1 { s++ }
  { size[s, ++count[s]] = $1; path[s, count[s]] = $2 }
  END {
    for (i = 1; i <= n; i++) { next_[i] = 1; got[i] = 0; open_[i] = count[i] > 0 }
    for (;;) {
      best = 0
      for (i = 1; i <= n; i++) if (open_[i] && (best == 0 || got[i] < got[best])) best = i
      if (best == 0) break
      k = next_[best]
      if (total + size[best, k] > cap) { open_[best] = 0; continue }
      total += size[best, k]; got[best] += size[best, k]; take[best, k] = 1
      if (++next_[best] > count[best]) open_[best] = 0
    }
    for (i = 1; i <= n; i++)
      for (k = 1; k <= count[i]; k++)
        if (take[i, k]) print size[i, k] "\t" path[i, k]
  }' "${lists[@]}" > "$out.files"

: > "$out"
cut -f2 "$out.files" | while IFS= read -r f; do cat "$f" >> "$out"; done
echo "bench-corpus: $(wc -l < "$out.files") files, $(stat -c %s "$out") bytes in $out" >&2
for src in "${sources[@]}"; do
  awk -F'\t' -v s="$src/" 'index($2, s) == 1 { n++; b += $1 } END { printf "  %-45s %6d files %12d bytes\n", s, n, b }' "$out.files" >&2
done
