# Started under an uninstaller name with nothing installed, the program shows the
# uninstall finished page (Quit only) and reads no package: this program file has
# none, and reading it would show the read error box. With an installation
# recorded it shows the uninstall question (Start and Quit, no Back), reads the
# package, and ends when the read error box is cancelled.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/setup_lib.sh"
wine_warm_up

quit_focused() { probe children TovanSetupClass | grep -qxF "13002	Button	Quit	enabled	focused"; }
for name in Uninstal.exe MyUninst.exe; do
  mkdir -p "$WINEPREFIX/drive_c/Tovan"
  cp "$SETUP_EXE" "$WINEPREFIX/drive_c/Tovan/$name"
  start_setup "$WINEPREFIX/drive_c/Tovan/$name"
  wait_setup_window >/dev/null || fail "$name: no window"
  probe wait-child TovanSetupClass Quit 20000 || fail "$name: no Quit button"
  wait_for 20 quit_focused || true
  controls=$(probe children TovanSetupClass)
  echo "$controls"
  check "$name: Quit with the focus" grep -qxF "13002	Button	Quit	enabled	focused" <<<"$controls"
  check "$name: Quit and the separator only" [ "$(wc -l <<<"$controls")" -eq 2 ]
  check "$name: the uninstall finished picture" wait_picture en-page6
  check "$name: no box" [ "$(probe count-class '#32770')" = 0 ]
  close_setup
  check "$name: exit code 0 (rc $SETUP_RC)" [ "$SETUP_RC" -eq 0 ]
done

# The same file under the installer's name starts the installer.
cp "$SETUP_EXE" "$WINEPREFIX/drive_c/Tovan/Setup.exe"
start_setup "$WINEPREFIX/drive_c/Tovan/Setup.exe"
wait_setup_window >/dev/null || fail "Setup.exe: no window"
probe wait-child TovanSetupClass English 20000 || fail "Setup.exe: no language page"
close_setup

# An installation recorded: the question page, then the package read fails.
reg_set "$VERSION_KEY" Path 'C:\Program Files\Tovan'
start_setup "$WINEPREFIX/drive_c/Tovan/Uninstal.exe"
box=$(probe wait-class '#32770' 30000) || fail "installed: no read error box"
check "installed: the read error box (\"$box\")" [ "$box" = "Error Reading Installation Data" ]
controls=$(probe children TovanSetupClass)
echo "$controls"
check "installed: Start" grep -q "^13001	Button	Start	" <<<"$controls"
check "installed: Quit" grep -q "^13002	Button	Quit	" <<<"$controls"
check "installed: no Back" bash -c '! grep -q "^13000	" <<<"$1"' _ "$controls"
probe click '#32770' Cancel || fail "installed: cannot cancel the box"
wait_setup
check "installed: ends after Cancel with exit code 0 (rc $SETUP_RC)" [ "$SETUP_RC" -eq 0 ]
