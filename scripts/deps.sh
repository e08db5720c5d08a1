#!/usr/bin/env bash
# Installs every Debian package the project needs, when it is missing.
#
#   scripts/deps.sh [--bench]
#
# --bench adds what only the benchmarks need: the peer installer of
# scripts/bench-wine.sh (nsis). Nothing of it ships or is tested.
set -euo pipefail

packages=(
  cmake make g++ python3 python3-yaml pkg-config
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  wine wine64 wine32:i386 xvfb xauth x11-utils locales
  clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev
  zlib1g-dev liblz4-dev zip unzip
  imagemagick fonts-dejavu-core
  xdotool libx11-6 libxfixes3 osslsigncode openssl
)
if [ "${1:-}" = "--bench" ]; then packages+=(nsis); fi

need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null; then sudo "$@"; else echo "deps.sh: need root for: $*" >&2; exit 1; fi
  else
    "$@"
  fi
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  need_root dpkg --add-architecture i386
  need_root apt-get update -q
fi

missing=()
for p in "${packages[@]}"; do
  name=${p%%:*}
  arch=${p#*:}; [ "$arch" = "$p" ] && arch=""
  if [ -n "$arch" ]; then query="$name:$arch"; else query="$name"; fi
  if ! dpkg-query -W -f='${Status}' "$query" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "deps.sh: installing ${missing[*]}" >&2
  need_root apt-get update -q || true
  need_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Wine takes the ANSI code page and the file names' encoding from the locale:
# Czech texts need cs_CZ (code page 1250); the English runs of the Wine tests ask
# for en_US (code page 1252), and without it Wine cannot write non-ASCII names.
for loc in cs_CZ en_US; do
  if ! locale -a 2>/dev/null | grep -qi "^$loc.utf8$"; then
    need_root sed -i "s/^# *$loc.UTF-8 UTF-8/$loc.UTF-8 UTF-8/" /etc/locale.gen
    grep -q "^$loc.UTF-8 UTF-8" /etc/locale.gen || echo "$loc.UTF-8 UTF-8" | need_root tee -a /etc/locale.gen >/dev/null
    generate=1
  fi
done
if [ -n "${generate:-}" ]; then need_root locale-gen >/dev/null; fi
