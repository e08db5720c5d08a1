#!/usr/bin/env bash
# Makes a real-scale setup program reproducibly: about 11,500 files and 410 MB in
# nine groups, taken from files that the project's set-up installs (wine, MinGW,
# headers, documentation, icons, manual pages, locales), packed by pkgtool at
# --level best with a fixed build time.
#
#   scripts/make-realscale.sh OUT_DIR [EVERY]
#
# OUT_DIR/groups/0 ... 8   the files, one folder per group
# OUT_DIR/files            the manifest: group, size, package name, source
# OUT_DIR/Setup.exe        the setup program
# EVERY (default 1) keeps a share of 1/EVERY of each group's bytes, spread over
# its files: 10 gives a package of about a tenth of the size. The stub and pkgtool come from
# STUB (build/windows/app/setup.exe) and PKGTOOL (build/host/tools/pkgtool). A
# second run with the same manifest and stub reuses OUT_DIR/Setup.exe.
#
# Each group takes the files of one source folder in byte order of their paths,
# up to the group's count and size; names that Windows could not hold (characters
# outside [A-Za-z0-9._+-], reserved device names, a trailing dot, a clash that
# differs only in case) are skipped. Symbolic links are not followed.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."

out=${1:?usage: make-realscale.sh OUT_DIR [EVERY]}
every=${2:-1}
stub=${STUB:-build/windows/app/setup.exe}
pkgtool=${PKGTOOL:-build/host/tools/pkgtool}
[ -f "$stub" ] || { echo "make-realscale: missing $stub (scripts/build.sh)" >&2; exit 1; }
[ -x "$pkgtool" ] || { echo "make-realscale: missing $pkgtool (scripts/build.sh)" >&2; exit 1; }
mkdir -p "$out"

# group  source folder                          files  MB   (like the shipped package's groups)
# Group 4's files go into a folder of their own: at the top of the destination its
# Windows system DLLs (advapi32.dll, user32.dll, ...) would be loaded by Uninstal.exe,
# which runs from there, in place of the system's.
python3 - "$out/files.new" "$every" <<'PY'
import os, re, sys

groups = [
    (0, "/usr/lib/x86_64-linux-gnu/wine/x86_64-unix", 3, 45),
    (1, "/usr/share/doc", 1344, 40),
    (2, "/usr/share/icons", 1400, 12),
    (3, "/usr/include", 2774, 60),
    (4, "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows", 864, 130, "x86_64-windows"),
    (5, "/usr/share/man", 1900, 12),
    (6, "/usr/lib/gcc/i686-w64-mingw32", 1000, 150),
    (7, "/usr/share/wine", 42, 12),
    (8, "/usr/share/locale", 2293, 110),
]
manifest, every = sys.argv[1], int(sys.argv[2])
good = re.compile(r"^[A-Za-z0-9._+-]+$")
reserved = re.compile(r"^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\..*)?$", re.I)

def usable(parts):
    return all(good.match(p) and not reserved.match(p) and not p.endswith(".") for p in parts)

lines = []
for group, source, count, megabytes, *under in groups:
    if not os.path.isdir(source):
        sys.exit(f"make-realscale: {source} is missing (scripts/deps.sh installs it)")
    found = []
    for folder, dirs, names in os.walk(source):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            found.append(os.path.relpath(path, source))
    found.sort(key=lambda p: p.encode())
    taken, size, files, folders = 0, 0, set(), set()
    picked = []
    for rel in found:
        parts = rel.split("/")
        if not usable(parts) or len(rel) > 150:
            continue
        folded = rel.lower()
        above = ["/".join(parts[:i]).lower() for i in range(1, len(parts))]
        if folded in files or folded in folders or any(a in files for a in above):
            continue
        length = os.path.getsize(os.path.join(source, rel))
        if taken == count or size + length > megabytes << 20:
            break
        files.add(folded)
        folders.update(above)
        picked.append((rel, length))
        taken += 1
        size += length
    # A share of 1/every of the bytes, spread over the group: each file adds its
    # share to a budget, and a file is taken once the budget covers it.
    budget = 0.0
    for rel, length in picked:
        budget += length / every
        if budget + 1e-6 >= length:
            budget -= length
            name = "/".join(under + [rel])
            lines.append(f"{group}\t{length}\t{name}\t{os.path.join(source, rel)}\n")
with open(manifest, "w") as f:
    f.writelines(lines)
PY

stubsum=$(sha256sum "$stub" | cut -d' ' -f1)
echo "stub $stubsum" >>"$out/files.new"
if [ -f "$out/Setup.exe" ] && cmp -s "$out/files" "$out/files.new"; then
  rm "$out/files.new"
  echo "make-realscale: $out/Setup.exe is up to date" >&2
  exit 0
fi
mv "$out/files.new" "$out/files"

rm -rf "$out/groups" "$out/Setup.exe"
for g in 0 1 2 3 4 5 6 7 8; do mkdir -p "$out/groups/$g"; done
grep -v '^stub ' "$out/files" | while IFS=$'\t' read -r group _ rel source; do
  mkdir -p "$out/groups/$group/$(dirname "$rel")"
  cp "$source" "$out/groups/$group/$rel"
done

args=()
for g in 0 1 2 3 4 5 6 7 8; do args+=(--group "$g=$out/groups/$g"); done
"$pkgtool" build --stub "$stub" --out "$out/Setup.exe" --time "2026-12-01 12:00:00" --level best "${args[@]}"
echo "make-realscale: $(grep -v '^stub ' "$out/files" | awk -F'\t' '{ n++; b += $2 } END { print n " files, " b }') bytes unpacked, $(stat -c %s "$out/Setup.exe") bytes in $out/Setup.exe" >&2
