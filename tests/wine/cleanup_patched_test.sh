# The cleanup program with its areas patched, as the uninstall run leaves it:
# it deletes the uninstaller (read-only, or held open for a while) and then the
# emptied destination folder; a folder the user still has files in stays.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/cleanup_lib.sh"
wine_warm_up

cleanup_patch "$PATCHED" "$FILE" "$FOLDER"

fresh_folder() {
  rm -rf "$DIR"
  mkdir -p "$DIR"
  echo uninstaller >"$DIR/Uninstal.exe"
}

echo "== a read-only uninstaller, nothing else in the folder"
fresh_folder
chmod a-w "$DIR/Uninstal.exe"
check "the uninstaller is read-only for Windows" \
  bash -c "timeout 30 wine cmd /c attrib '$FILE' | tr -d '\r' | grep -q '^ *A* *R'"
start_cleanup "$PATCHED"
# Watch the file and the folder go: the folder goes at once after the file,
# without a further pause of 500 ms (bounded to 10 s).
file_gone=""
folder_gone=""
for i in $(seq 1000); do
  t=$(now_ms)
  [ -z "$file_gone" ] && [ ! -e "$DIR/Uninstal.exe" ] && file_gone=$t
  if [ ! -e "$DIR" ]; then folder_gone=$t; break; fi
  sleep 0.01
done
wait_cleanup
check "exit code 0" [ "$RUN_RC" -eq 0 ]
check "the uninstaller is deleted" [ ! -e "$DIR/Uninstal.exe" ]
check "the folder is removed" [ ! -e "$DIR" ]
check "the folder is removed right after the file ($((folder_gone - file_gone)) ms)" \
  [ $((folder_gone - file_gone)) -lt 400 ]
# One pause, then the file and the folder: far from the 15 s of a run that
# uses up its attempts.
check "ends after the first pause (${RUN_MS} ms)" expect_ms 500 8000

echo "== the uninstaller held open for about 3 s"
fresh_folder
hold_file 'C:\temp\hold' "$FILE"
start_cleanup "$PATCHED"
sleep 3
check "the held uninstaller is still there while held" [ -e "$DIR/Uninstal.exe" ]
release_file
wait_cleanup
check "exit code 0" [ "$RUN_RC" -eq 0 ]
check "the uninstaller is deleted at a later attempt" [ ! -e "$DIR/Uninstal.exe" ]
check "the folder is removed" [ ! -e "$DIR" ]
check "ends soon after the release (${RUN_MS} ms)" expect_ms 3000 12000

echo "== the user's own file in the folder"
fresh_folder
echo mine >"$DIR/notes.txt"
run_cleanup "$PATCHED"
check "exit code 0" [ "$RUN_RC" -eq 0 ]
check "the uninstaller is deleted" [ ! -e "$DIR/Uninstal.exe" ]
check "the user's file stays" [ "$(cat "$DIR/notes.txt")" = mine ]
# One pause for the file, then 30 failed folder attempts 500 ms apart.
check "ends after its folder attempts (${RUN_MS} ms)" expect_ms 15400 26000
