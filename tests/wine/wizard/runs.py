"""A whole installation from the language page to the finished page, and an
uninstallation from the question page to its finished page, by the keyboard
alone (the pointer never touches the window) or by the mouse alone (no key is
pressed). The files and the registry a run leaves are checked in depth by the
e2e scenarios (scripts/wine-e2e); here the run's own signs are enough: the
chosen groups' files, Uninstal.exe, and their removal.

    runs.py keys|mouse
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lib  # noqa: E402
from lib import BROWSE, CZECH, DEST, ENGLISH, QUIT, START, drive  # noqa: E402

MODE = sys.argv[1] if len(sys.argv) > 1 else "keys"
LANG = "en" if MODE == "keys" else "cs"
KEYS_DEST = r"C:\Keys\Tovan"
# A file of each group that the runs leave out, and of one they install.
DROPPED = {"keys": (1, r"EXAMPLES\MORE.BIN"), "mouse": (8, r"SOURCES\Z.TXT")}
KEPT = r"LIB\MANY\F1999.TXT"


def focus(suite, w, cid, what):
    suite.checks.equal(what, lib.wait_focus(w, cid), cid)


def installed_files(suite, dest):
    c = suite.checks
    group, dropped = DROPPED[MODE]
    c("the installed files are there", os.path.isfile(suite.unix(dest + "\\" + KEPT)) and
      os.path.getsize(suite.unix(dest + r"\TOVAN.BIN")) == 1 << 20)
    c("the deselected group %d is not installed" % group, not os.path.exists(suite.unix(dest + "\\" + dropped)))
    c("Uninstal.exe is there", os.path.isfile(suite.unix(dest + r"\Uninstal.exe")))


def removed(suite, dest):
    """The uninstaller's cleanup program removes Uninstal.exe and the folder
    after the uninstaller has ended."""
    drive.wait_quietly(lambda: not os.path.exists(suite.unix(dest)), 30)
    left = os.listdir(suite.unix(dest)) if os.path.isdir(suite.unix(dest)) else []
    suite.checks("the destination folder is gone", not os.path.exists(suite.unix(dest)), "left: %s" % left[:5])


def install_by_keys(suite):
    c = suite.checks
    suite.park_outside()
    w = suite.start()
    w.wait_page(0)
    focus(suite, w, ENGLISH, "page 0: the focus on English")
    w.key("Return")
    w.wait_page(1)
    w.key("Down", "Return")
    w.wait_page(2)
    focus(suite, w, START, "page 2: the focus on Start")
    w.key("Down", "Down", "space")  # into the list, to group 1, deselected
    c.equal("group 1 deselected", w.parts()[1].image, 0)
    w.key("Tab")
    focus(suite, w, DEST, "Tab from the list: the destination field")
    w.key("End", "shift+Home", "BackSpace")
    w.type(KEYS_DEST)
    w.key("Tab", "Right")  # Back, then Start
    focus(suite, w, START, "Tab and Right: Start")
    c.equal("the typed destination", w.control(DEST).text, KEYS_DEST)
    w.key("Return")
    w.wait_page(3)
    # The close command while the run works: its message pump drops the quit.
    w.key("alt+F4")
    w.wait_page(5, timeout=120)
    c("the close command (Alt+F4) on page 3: the run goes on to page 5", w.app.running())
    focus(suite, w, QUIT, "page 5: the focus on Quit")
    w.key("Return")
    suite.ends(w, "Enter on Quit of page 5")
    installed_files(suite, KEYS_DEST)


def uninstall_by_keys(suite):
    c = suite.checks
    suite.park_outside()
    w = suite.start()
    w.wait_page(1)
    w.key("Up", "Up", "Return")  # Quit, then Uninstall
    w.wait_page(7)
    focus(suite, w, START, "page 7: the focus on Start")
    w.key("Return")
    w.wait_page(6, timeout=60)
    focus(suite, w, QUIT, "page 6: the focus on Quit")
    c("page 6: the files are gone", not os.path.exists(suite.unix(KEYS_DEST + r"\TOVAN.BIN")))
    w.key("Return")
    suite.ends(w, "Enter on Quit of page 6")
    removed(suite, KEYS_DEST)


def install_by_mouse(suite):
    c = suite.checks
    suite.park_outside()
    w = suite.start()
    w.wait_page(0)
    w.press(CZECH)
    w.wait_page(1)
    c.equal("the Czech button: Czech", w.refresh().title, suite.t["title"])
    w.menu(drive.MENU_INSTALL)
    w.wait_page(2)
    suite.s.input.click(*w.parts()[8].centre())
    drive.wait_until("group 8 deselected", lambda: w.parts()[8].image == 0, 5, state=w.describe)
    dialog = lib.open_folder_dialog(suite, w)
    save = [x for x in suite.s.probe.controls(dialog.hwnd) if x.id == drive.IDOK and x.cls.lower() == "button"]
    suite.s.input.click(*save[0].centre())
    w.wait_no_box()
    c.equal("the folder picker's Save: the default destination", w.control(DEST).text, lib.DEFAULT_DEST)
    focus(suite, w, BROWSE, "after the folder picker: the focus on Browse")
    w.press(START)
    w.wait_page(3)
    w.wait_page(5, timeout=120)
    w.press(QUIT)
    suite.ends(w, "a click on Quit of page 5")
    installed_files(suite, lib.DEFAULT_DEST)


def uninstall_by_mouse(suite):
    c = suite.checks
    suite.park_outside()
    w = suite.start(lib.DEFAULT_DEST + r"\Uninstal.exe")
    w.wait_page(7)
    c.equal("the uninstaller's page 7: no Back", w.control(drive.BACK), None)
    w.press(START)
    w.wait_page(6, timeout=60)
    c("page 6: the files are gone", not os.path.exists(suite.unix(lib.DEFAULT_DEST + r"\TOVAN.BIN")))
    w.press(QUIT)
    suite.ends(w, "a click on Quit of page 6")
    removed(suite, lib.DEFAULT_DEST)


if __name__ == "__main__":
    if MODE == "keys":
        lib.run(LANG, [install_by_keys, uninstall_by_keys])
    else:
        lib.run(LANG, [install_by_mouse, uninstall_by_mouse])
