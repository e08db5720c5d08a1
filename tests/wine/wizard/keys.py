"""The focus cycles of the wizard's pages by the keyboard alone: Tab, Shift+Tab
and the arrows on the language page, the selection page (fresh, and in change
mode where Start and Browse cannot take the focus) and the uninstall question
(with Back in the installer, without it in the uninstaller); the keys that move
the focus into the parts list together with its selection, the keys the
destination field keeps, Enter pressing the focused button, Escape; the focus
given back when the window is activated again.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lib  # noqa: E402
from lib import BACK, BROWSE, CZECH, DEST, ENGLISH, PARTS, QUIT, START, drive  # noqa: E402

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


def to_selection_page(suite):
    """A fresh start, English and Install by the keys: page 2."""
    suite.set_registry()  # no installation recorded by an earlier scene
    w = suite.start()
    w.wait_page(0)
    w.key("Return")
    w.wait_page(1)
    w.key("Down", "Return")
    w.wait_page(2)
    return w


def selection_page(suite):
    c = suite.checks
    w = to_selection_page(suite)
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
    """Start (nothing changed yet) and Browse are disabled: the page gives the
    focus to the parts list, and the cycles pass over them."""
    c = suite.checks
    suite.set_registry(installed={0, 1, 3})
    w = suite.start()
    w.wait_page(1)
    w.key("Down", "Down", "Return")  # Add/Remove
    w.wait_page(2)
    c.equal("change mode: the focus on the parts list", lib.wait_focus(w, PARTS), PARTS)
    key_to(suite, w, "Down", PARTS, [0], "Down in the list: its first item")
    key_to(suite, w, "Down", PARTS, [1], "Down in the list: one item down")
    for key, want in CHANGE_CYCLES_2:
        walk(suite, w, "page 2 in change mode", PARTS, key, want)
    w.key("space")  # group 1 deselected: Start becomes enabled and joins the cycle
    walk(suite, w, "page 2 in change mode with a change", PARTS, "Right", [BACK, START, QUIT, PARTS])
    w.key("alt+F4")
    suite.ends(w, "the close command (Alt+F4) on page 2")


def uncovered(rect, cover):
    """A point in the lower half of rect (below its menu bar) that the rectangle
    cover leaves free."""
    left, top, right, bottom = rect
    for y in range((top + bottom) // 2, bottom - 8, 8):
        for x in range(left + 8, right - 8, 8):
            if not (cover[0] <= x < cover[2] and cover[1] <= y < cover[3]):
                return x, y
    raise drive.DriveError("the other window %s lies under the setup window %s" % (rect, cover))


def switch_away_and_back(suite, w, other):
    """Another program's window takes the activation by a click on it, then a
    click on a bare spot of the setup window (left of Back, below the line)
    brings it back: the test display has no window manager, so no title bar and
    no Alt+Tab, and the system's activation is the same."""
    suite.s.input.click(*other)
    drive.wait_quietly(lambda: w.focused() is None, 5)
    suite.checks.equal("another window active: no control of the setup window focused", w.focused(), None)
    w.refresh()
    suite.s.input.click(*w.client_point(100, 340))
    w._focused_x = False  # the keys go to the setup window again


def reactivation(suite):
    """Back in the window, the control that had the focus has it again, and the
    keys go on from there, as in any dialog."""
    c = suite.checks
    notepad = suite.s.wine.start(["notepad"])
    try:
        other = drive.wait_until("the other program's window", lambda: next(
            (x for x in suite.s.probe.windows() if x.cls == "Notepad"), None), 30)
        w = to_selection_page(suite)
        w.key("Right", "Right")  # Start, Quit, Browse
        c.equal("page 2: Right twice from Start: Browse", lib.wait_focus(w, BROWSE), BROWSE)
        spot = uncovered(other.rect, w.refresh().rect)
        switch_away_and_back(suite, w, spot)
        c.equal("back in the window: the focus on Browse again", lib.wait_focus(w, BROWSE), BROWSE)
        w.key("Tab")
        c.equal("then Tab: the parts list", lib.wait_focus(w, PARTS), PARTS)
        w.key("Tab")
        switch_away_and_back(suite, w, spot)
        c.equal("back in the window: the focus in the destination field again", lib.wait_focus(w, DEST), DEST)
        w.key("Escape")
        suite.ends(w, "Escape on page 2")
    finally:
        notepad.kill()
        notepad.wait(10)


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
    lib.run("en", [language_page, selection_page, change_mode, question_page, reactivation])
