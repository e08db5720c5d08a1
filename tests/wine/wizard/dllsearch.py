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

Wine 8 cannot show the rest of Windows' rule: it resolves the imports of its
own system DLLs (user32 imports version.dll, comdlg32 COMCTL32.DLL) and user32's
start-up load of uxtheme.dll through the program's folder, where Windows takes a
KnownDLL's dependencies from the system folder; and its DLLs' delay loads (the
folder picker's msimg32.dll) ignore SetDefaultDllDirectories, which Windows
applies to every later load. So a reference program with the same imports and
nothing else (helpers/sameimports.cpp) is started first beside its own planted
copies: the setup program may load no copy beyond those the reference loaded,
which is what the system DLLs do of their own accord. The test stops at the
selection page, since Wine's folder picker itself takes a planted copy. The host
test dllsearch_test shows the whole rule.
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

HELPERS = os.path.join(lib.BUILD_DIR, "tests", "wine", "helpers")
MARKER = os.path.join(HELPERS, "marker.dll")


def loaded(folder):
    return sorted(name[:-len(".loaded")].lower() for name in os.listdir(folder) if name.endswith(".loaded"))


def plant(folder):
    for name in PLANTED:
        shutil.copyfile(MARKER, os.path.join(folder, name))


def system_loads(suite):
    """The copies that the system DLLs of the setup program's imports load by
    themselves, seen beside the reference program."""
    exe = suite.s.wine.copy_in(os.path.join(HELPERS, "sameimports.exe"), r"C:\Reference\sameimports.exe")
    folder = os.path.dirname(exe)
    plant(folder)
    rc, _ = suite.s.wine.run([exe], timeout=60)
    suite.checks.equal("the reference program ends", rc, 0)
    return loaded(folder)


def planted_dlls(suite):
    c = suite.checks
    baseline = system_loads(suite)
    print("planted copies that Wine's own DLLs load: %s" % baseline, flush=True)
    # Some copies but not all: the native-first overrides reach the planted
    # copies (an empty baseline could mean they do nothing, and then the check
    # below would pass whatever the program loads), and Wine's own DLLs leave
    # others alone, which the setup program is then shown not to take.
    c("the reference program loads some planted copies, not all",
      0 < len(baseline) < len(PLANTED), "%d of %d" % (len(baseline), len(PLANTED)))
    folder = os.path.dirname(suite.setup_unix)
    plant(folder)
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
        c.equal("no planted copy loaded beyond the system DLLs' own",
                [name for name in loaded(folder) if name not in baseline], [])


if __name__ == "__main__":
    lib.run("en", [planted_dlls])
