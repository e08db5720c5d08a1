# The cleanup program gives up on an uninstaller that is held open: 20 file
# attempts and 10 folder attempts, 500 ms apart, then it ends with exit code 0
# and leaves the file and the folder.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/cleanup_lib.sh"
wine_warm_up

mkdir -p "$DIR"
echo uninstaller >"$DIR/Uninstal.exe"
cleanup_patch "$PATCHED" "$FILE" "$FOLDER"

# The file is released halfway through the folder attempts (about 10 s to
# 15 s after the start): by then the program has given up on the file.
hold_file 'C:\temp\hold' "$FILE"
start_cleanup "$PATCHED"
sleep 12.5
check "the held uninstaller stays through the file attempts" [ -e "$DIR/Uninstal.exe" ]
release_file
wait_cleanup
check "exit code 0" [ "$RUN_RC" -eq 0 ]
check "the uninstaller stays" [ "$(cat "$DIR/Uninstal.exe")" = uninstaller ]
check "the folder stays" [ -d "$DIR" ]
check "ends after 30 pauses (${RUN_MS} ms)" expect_ms 14900 25000
