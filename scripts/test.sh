#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test:
# host tests, host tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# bounded fuzz runs, and the Wine tests of the real programs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
jobs=$(nproc)

echo "== host tests"
ctest --test-dir build/host --output-on-failure -j "$jobs"

echo "== host tests under sanitizers"
cmake -S . -B build/sanitize -DSETUP_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -L host

echo "== bounded fuzz runs"
cmake -S . -B build/fuzz -DSETUP_FUZZ=ON -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build build/fuzz -j "$jobs"
ctest --test-dir build/fuzz --output-on-failure -L fuzz

echo "== Wine tests"
ctest --test-dir build/windows --output-on-failure -j "$jobs"
