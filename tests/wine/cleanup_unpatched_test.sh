# The cleanup program as built, with its marker texts in place of paths,
# deletes nothing and ends after its 20 file and 10 folder attempts.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/cleanup_lib.sh"
wine_warm_up

# It runs in a folder of its own, among files that a relative name could reach.
DIR=$(unix_path 'C:\unpatched')
mkdir -p "$DIR/Tovan"
cp "$CLEANUP_EXE" "$DIR/cleanup.exe"
echo a >"$DIR/Uninstal.exe"
echo b >"$DIR/FILEFILE"
echo c >"$DIR/Tovan/PATHPATH"
mkdir "$DIR/PATHPATH"
before=$(cd "$DIR" && find . | sort && cat Uninstal.exe FILEFILE Tovan/PATHPATH)

run_cleanup "$DIR/cleanup.exe" "$DIR"
check "exit code 0" [ "$RUN_RC" -eq 0 ]
check "nothing is deleted" [ "$(cd "$DIR" && find . | sort && cat Uninstal.exe FILEFILE Tovan/PATHPATH)" = "$before" ]
check "ends after 30 pauses (${RUN_MS} ms)" expect_ms 14900 25000
