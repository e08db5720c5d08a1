#!/usr/bin/env bash
# wizard-pictures: every file it promises, at its size, in the setup palette's
# colours (the background 192,192,192 where nothing is drawn, the shadow's grey
# 162,162,162 in the shadow pictures), and a clear error for a folder without
# the bitmaps.
#
#   wizard_pictures_tool_test.sh WIZARD-PICTURES
set -euo pipefail

tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$tool" "$work/out" --pointer 304,192 --star 17 >"$work/stdout" || fail "the tool failed"
grep -qx "48 pictures in $work/out" "$work/stdout" || fail "unexpected summary: $(cat "$work/stdout")"

size() { identify -format '%wx%h' "$work/out/$1.png"; }
colour() { convert "$work/out/$1.png" -format "%[pixel:p{$2}]" info:; }

for lang in en cs; do
  for state in fresh installed; do
    for name in menu menu-shadow menu-item0 menu-item1 menu-item2 menu-item3 menu-item0-shadow menu-item3-shadow; do
      [ "$(size "$lang-$state-$name")" = 608x384 ] || fail "$lang-$state-$name is not 608x384"
    done
  done
  for page in 5 6 7; do
    [ "$(size "$lang-page$page")" = 504x300 ] || fail "$lang-page$page is not 504x300"
  done
done
[ "$(size czech-flag)" = 64x43 ] || fail "czech flag size"
[ "$(size english-flag)" = 64x34 ] || fail "english flag size"

# Window (300, 164), just below the bar under the banner, shows the background;
# with the pointer at (304, 192) the bar's shadow falls on it, grey.
[ "$(colour en-fresh-menu 300,164)" = "srgb(192,192,192)" ] || fail "background: $(colour en-fresh-menu 300,164)"
[ "$(colour en-fresh-menu-shadow 300,164)" = "srgb(162,162,162)" ] || fail "shadow: $(colour en-fresh-menu-shadow 300,164)"
# Languages and states differ; the highlight differs from the plain menu.
! cmp -s "$work/out/en-fresh-menu.png" "$work/out/cs-fresh-menu.png" || fail "Czech menu equals English"
! cmp -s "$work/out/en-fresh-menu.png" "$work/out/en-installed-menu.png" || fail "installed menu equals fresh"
! cmp -s "$work/out/en-fresh-menu.png" "$work/out/en-fresh-menu-item0.png" || fail "highlight equals menu"

if "$tool" "$work/none" --source "$work" >"$work/stdout" 2>"$work/stderr"; then fail "succeeded without bitmaps"; fi
grep -q "no bitmaps in $work/resources/bitmaps" "$work/stderr" || fail "unclear error: $(cat "$work/stderr")"
echo "wizard-pictures: all checks passed"
