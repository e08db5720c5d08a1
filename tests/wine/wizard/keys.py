"""The focus cycles of the wizard's pages by the keyboard alone: Tab, Shift+Tab
and the arrows on the language page, the selection page (fresh, and in change
mode where Start and Browse cannot take the focus) and the uninstall question
(with Back in the installer, without it in the uninstaller); the keys that move
the focus into the parts list together with its selection, the keys the
destination field keeps, Enter pressing the focused button, Escape.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lib  # noqa: E402
from lib import BACK, BROWSE, CZECH, DEST, ENGLISH, PARTS, QUIT, START  # noqa: E402

FORWARD, BACKWARD = ("Right", "Down", "Tab"), ("Left", "Up", "shift+Tab")

# Page 2 from Start: Tab also visits the destination field, the arrows do not.
CYCLES_2 = [("Tab", [QUIT, BROWSE, PARTS, DEST, BACK, START]), ("shift+Tab", [BACK, DEST, PARTS, BROWSE, QUIT, START]),
            ("Right", [QUIT, BROWSE, PARTS, BACK, START]), ("Left", [BACK, PARTS, BROWSE, QUIT, START])]
# In change mode from the list, with Start (no change yet) and Browse disabled.
CHANGE_CYCLES_2 = [("Tab", [DEST, BACK, QUIT, PARTS]), ("shift+Tab", [QUIT, BACK, DEST, PARTS]),
                   ("Right", [BACK, QUIT, PARTS]), ("Left", [QUIT, BACK, PARTS])]


def walk(suite, w, where, start, key, want):
    """From the focus on start, presses key once for each control of want and
    checks where the focus goes."""
    c = suite.checks
    got = [lib.wait_focus(w, start)]
    for cid in want:
        w.key(key)
        got.append(lib.wait_focus(w, cid))
    c.equal("%s: %s from %s" % (where, key, start), got, [start] + list(want))


def selected(w):
    return [i.index for i in w.parts() if i.selected]


def key_to(suite, w, key, focus, items, what):
    """A key, then the focus and the list's selected item."""
    w.key(key)
    suite.checks.equal(what, (lib.wait_focus(w, focus), selected(w)), (focus, items))


def language_page(suite):
    w = suite.start()
    w.wait_page(0)
    for key in FORWARD:
        walk(suite, w, "page 0", ENGLISH, key, [QUIT, CZECH, ENGLISH])
    for key in BACKWARD:
        walk(suite, w, "page 0", ENGLISH, key, [CZECH, QUIT, ENGLISH])
    w.key("Return")
    w.wait_page(1)
    w.key("Escape")
    suite.ends(w, "Escape on page 1")


def selection_page(suite):
    c = suite.checks
    w = suite.start()
    w.wait_page(0)
    w.key("Return")
    w.wait_page(1)
    w.key("Down", "Return")
    w.wait_page(2)
    for key, want in CYCLES_2:
        walk(suite, w, "page 2", START, key, want)
    # The keys that lead into the list move its selection as well. Item 0 is
    # selected but not yet the list's focused item, so the list's first Down
    # lands on it.
    key_to(suite, w, "Down", PARTS, [0], "Down on Start: the list, on its first item")
    key_to(suite, w, "Down", PARTS, [1], "Down in the list: one item down")
    key_to(suite, w, "Down", PARTS, [2], "Down in the list: one more")
    w.key("Tab", "Tab")
    key_to(suite, w, "Up", PARTS, [1], "Up on Back: the list, one item up")
    w.key("Right", "Right")
    key_to(suite, w, "Home", PARTS, [0], "Home on Start: the list's first item")
    w.key("Right")
    key_to(suite, w, "End", PARTS, [8], "End on Back: the list's last item")
    key_to(suite, w, "Page_Up", PARTS, [0], "Page Up in the list")
    key_to(suite, w, "Page_Down", PARTS, [8], "Page Down in the list")
    # The destination field keeps the keys that move its caret, and Enter.
    w.key("Tab")
    text = w.control(DEST).text
    for key in ("Left", "Right", "Home", "End", "Return"):
        w.key(key)
        c.equal("%s in the destination field: the focus stays" % key, lib.wait_focus(w, DEST), DEST)
    c.equal("the destination field after those keys", w.control(DEST).text, text)
    c.equal("Enter in the destination field: still page 2", w.page(), 2)
    w.key("Tab")  # Back
    w.key("Return")
    w.wait_page(1)
    c("Enter on Back: page 1", True)
    w.key("Return")  # the key choice is still Install
    w.wait_page(2)
    w.key("Escape")
    suite.ends(w, "Escape on page 2")


def change_mode(suite):
    """Start (nothing changed yet) and Browse are disabled: the cycles pass over them."""
    c = suite.checks
    suite.set_registry(installed={0, 1, 3})
    w = suite.start()
    w.wait_page(1)
    w.key("Down", "Down", "Return")  # Add/Remove
    w.wait_page(2)
    w.key("Tab")
    suite.stays(w, 2, "Tab with no control focused")
    c.equal("Tab with no control focused: still no focus", w.focused(), None)
    key_to(suite, w, "Down", PARTS, [0], "Down with no control focused: the list")
    key_to(suite, w, "Down", PARTS, [1], "Down in the list: one item down")
    for key, want in CHANGE_CYCLES_2:
        walk(suite, w, "page 2 in change mode", PARTS, key, want)
    w.key("space")  # group 1 deselected: Start becomes enabled and joins the cycle
    walk(suite, w, "page 2 in change mode with a change", PARTS, "Right", [BACK, START, QUIT, PARTS])
    w.key("alt+F4")
    suite.ends(w, "the close command (Alt+F4) on page 2")


def question_page(suite):
    c = suite.checks
    suite.set_registry(installed={0, 1, 3})
    w = suite.start()
    w.wait_page(1)
    w.key("Up", "Up", "Return")  # the first Up chooses Quit, the second Uninstall
    w.wait_page(7)
    for key in FORWARD:
        walk(suite, w, "page 7 of the installer", START, key, [QUIT, BACK, START])
    for key in BACKWARD:
        walk(suite, w, "page 7 of the installer", START, key, [BACK, QUIT, START])
    w.key("Left", "Return")
    w.wait_page(1)
    c("Enter on Back of page 7: page 1", True)
    w.key("Escape")
    suite.ends(w, "Escape on page 1 of the installed product")

    suite.s.wine.copy_in(suite.setup_unix, lib.DEFAULT_DEST + r"\Uninstal.exe")
    w = suite.start(lib.DEFAULT_DEST + r"\Uninstal.exe")
    w.wait_page(7)
    for key in FORWARD + BACKWARD:
        walk(suite, w, "page 7 of the uninstaller", START, key, [QUIT, START])
    w.key("Right", "Return")
    suite.ends(w, "Enter on Quit of page 7")


if __name__ == "__main__":
    lib.run("en", [language_page, selection_page, change_mode, question_page])
