# Sourced by scripts/run.sh and the Wine tests: a display and Wine prefixes.
# Every wait here is bounded.

export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

WINE_ENV_XVFB_PID=""

# Starts a private Xvfb when there is no display; it ends with the calling shell.
wine_ensure_display() {
  if [ -n "${DISPLAY:-}" ]; then return 0; fi
  local fifo
  fifo=$(mktemp -u /tmp/xvfb-fd.XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  WINE_ENV_XVFB_PID=$!
  local number=""
  read -r -t 20 number <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$number" ]; then
    echo "wine-env: Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$number"
}

wine_stop_display() {
  if [ -n "$WINE_ENV_XVFB_PID" ]; then
    kill "$WINE_ENV_XVFB_PID" 2>/dev/null || true
    WINE_ENV_XVFB_PID=""
  fi
}

# Makes a clean 32-bit prefix at $1 once; later calls find it ready.
wine_make_clean_prefix() {
  local dir=$1
  if [ -f "$dir/.ready" ]; then return 0; fi
  local lock="$dir.lock"
  mkdir -p "$(dirname "$dir")"
  (
    flock -w 300 9
    if [ ! -f "$dir/.ready" ]; then
      rm -rf "$dir"
      WINEPREFIX="$dir" timeout 240 wineboot -i >/dev/null 2>&1
      WINEPREFIX="$dir" timeout 60 wineserver -w
      touch "$dir/.ready"
    fi
  ) 9>"$lock"
}

# Makes the user folders of the prefix at $1 (Desktop, Documents, ...) real folders
# instead of Wine's links to the Unix home, and keeps winemenubuilder from mirroring
# shortcuts into the desktop's menus: what the programs write stays in the prefix.
wine_private_user_folders() {
  local link
  for link in "$1"/drive_c/users/*/*; do
    if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
  done
  export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
}

# Copies the clean prefix at $1 into a fresh folder and makes it WINEPREFIX.
wine_new_prefix() {
  local clean=$1
  wine_make_clean_prefix "$clean"
  WINEPREFIX=$(mktemp -d /tmp/wineprefix.XXXXXX)
  cp -a "$clean/." "$WINEPREFIX/"
  rm -f "$WINEPREFIX/.ready"
  export WINEPREFIX
}

wine_drop_prefix() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    timeout 20 wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
  fi
}
