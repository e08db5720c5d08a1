"""DLLs planted beside the setup program do not take it over. A setup program
runs from a downloads folder, where a DLL named like one that the program loads
would otherwise be taken before the system's copy.

Wine prefers its builtin DLLs; native-first load order for the names that are
no KnownDLLs on Windows makes it take a copy in the program's folder first, as
Windows would. A marker DLL (helpers/marker.cpp) lies under each of those names
in the program's folder, which is also its current folder; loaded, it leaves
NAME.loaded beside itself and exports nothing, so a program that takes its
calls from a planted copy fails.

The program imports only KnownDLLs and loads COMCTL32.DLL by its full path, so
it starts and builds its selection page, list and images included, on the
system's common controls; the program that imported COMCTL32.DLL did not start.

Wine 8 cannot show the rest of Windows' rule, so this test stops at the
selection page and names the markers Wine loads: it resolves the imports of its
own system DLLs (user32 imports version.dll, comdlg32 COMCTL32.DLL) and user32's
start-up load of uxtheme.dll through the program's folder, where Windows takes a
KnownDLL's dependencies from the system folder; and its DLLs' delay loads (the
folder picker's msimg32.dll) ignore SetDefaultDllDirectories, which Windows
applies to every later load. The host test dllsearch_test shows that rule.
"""
import os
import shutil
import sys

PLANTED = ["COMCTL32.DLL", "version.dll", "uxtheme.dll", "dwmapi.dll", "propsys.dll", "cryptbase.dll",
           "userenv.dll", "profapi.dll", "winmm.dll", "msimg32.dll"]
NATIVE_FIRST = ",".join(os.path.splitext(name)[0].lower() for name in PLANTED) + "=n,b"
os.environ["WINEDLLOVERRIDES"] = os.environ.get("WINEDLLOVERRIDES", "mscoree,mshtml=") + ";" + NATIVE_FIRST

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lib  # noqa: E402
from lib import drive  # noqa: E402

MARKER = os.path.join(lib.BUILD_DIR, "tests", "wine", "helpers", "marker.dll")


def loaded(folder):
    return sorted(name[:-len(".loaded")].lower() for name in os.listdir(folder) if name.endswith(".loaded"))


def planted_dlls(suite):
    c = suite.checks
    folder = os.path.dirname(suite.setup_unix)
    for name in PLANTED:
        shutil.copyfile(MARKER, os.path.join(folder, name))
    try:
        w = suite.start()
        w.wait_page(0)
        w.key("Return")
        w.wait_page(1)
        w.menu(drive.MENU_INSTALL)
        w.wait_page(2)
        items = w.parts()
        c.equal("the parts list with its check images", [(i.index, i.image) for i in items],
                [(g, 1) for g in range(9)])
        w.key("Escape")
        suite.ends(w, "Escape on page 2")
    finally:
        print("planted copies that Wine's own DLLs loaded: %s" % loaded(folder), flush=True)


if __name__ == "__main__":
    lib.run("en", [planted_dlls])
