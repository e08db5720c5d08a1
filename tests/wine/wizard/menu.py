"""The menu page by keys and by pointer: Home, End and the arrows moving the key
highlight (with its wrap at both ends), Enter on an enabled and on a grey item,
the pointer over the edges of the menu rows (175/176, 375/376) with the
highlight, the shadow and the cursor shape, the pointer taking the highlight
back from the keys, clicks on grey and enabled rows. Each state of the screen is
compared pixel for pixel with the host's composition for the same pointer.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lib  # noqa: E402
from lib import STAR_CELL  # noqa: E402

WHOLE = (0, 0) + lib.CLIENT

# (key, the item it highlights) from no key choice on a fresh start.
KEY_WALK = [("Down", 0), ("Down", 1), ("Down", 2), ("Down", 3), ("Down", 0), ("Up", 3), ("Up", 2),
            ("Left", 1), ("Right", 2), ("End", 3), ("Home", 0)]

# (client row of the pointer, the item it highlights or None, the hand cursor)
# at column 300, after the key choice of item 0.
ROWS = [(175, None, False), (176, 0, True), (250, 1, True), (300, 2, True), (375, 3, True), (376, None, False)]


def hover(w, x, y):
    """The pointer to (x, y) as a hand moves it: it arrives from one pixel aside,
    so that the window sees a movement after the timer has sampled the place."""
    w.point(x - 1, y)
    w.point(x, y)


def screen(suite, w, what, name, pointer=None):
    """The whole client area against the host's picture (pointer None: the
    pointer has never moved, so there is no shadow)."""
    reference = suite.refs.rgb(name, pointer) if pointer else suite.refs.rgb(name)
    return lib.check_picture(suite.checks, w, what, WHOLE, reference, STAR_CELL)


def language_page(suite):
    """A first start shows where the client area appears, so that the pointer
    can wait at its origin before the next start, and how the arrow looks: the
    language page shows it wherever the pointer is."""
    w = suite.start()
    w.wait_page(0)
    hover(w, 100, 50)
    suite.checks("page 0: the cursor is not the hand", suite.cursors.learn_arrow())


def star_turns(suite, w):
    """With the pointer still, the star's cell shows the strip's frames one
    after the other (a frame a tick; a screenshot may see one twice)."""
    frames = lib.star_frames()
    seen = []
    for _ in range(6):
        cell = lib.star_cell(w.pixels())
        seen.append(frames.index(cell) if cell in frames else None)
    c = suite.checks
    c("the star's cell shows a frame of the strip each time", None not in seen, "frames seen: %s" % seen)
    steps = [(b - a) % 90 for a, b in zip(seen, seen[1:]) if a is not None and b is not None]
    c("the star turns forward while the pointer is still", steps and all(d < 45 for d in steps) and sum(steps) > 0,
      "frames seen: %s" % seen)


def keys(suite):
    """Fresh start with the pointer resting at the client's origin: no shadow."""
    c, cursors = suite.checks, suite.cursors
    suite.park(0, 0)
    w = suite.start()
    w.wait_page(0)
    w.key("Return")  # the English button has the focus
    w.wait_page(1)
    screen(suite, w, "page 1 before any input", "en-fresh-menu")
    cursors.check(c, "page 1 at the client's origin", hand=False)
    star_turns(suite, w)
    for key, item in KEY_WALK:
        w.key(key)
        screen(suite, w, "%s: item %d highlighted" % (key, item), "en-fresh-menu-item%d" % item)
    for item in (1, 2):
        w.key("Home", *["Down"] * item, "Return")
        suite.stays(w, 1, "Enter on grey item %d" % item)
    w.key("Home", "Return")
    w.wait_page(2)
    c("Enter on Install: page 2", True)
    w.key("Left", "Return")  # Start has the focus; Back is left of it
    w.wait_page(1)
    screen(suite, w, "back on page 1: the key choice survives", "en-fresh-menu-item0")
    w.key("End", "Return")
    suite.ends(w, "Enter on the Quit item")


def pointer(suite):
    """The pointer over the row edges after a key choice, clicks and Enter."""
    c, refs, cursors = suite.checks, suite.refs, suite.cursors
    refs.prepare(*[(300, y) for y, _, _ in ROWS] + [(300, 100), (300, 360)])
    suite.park(0, 0)
    w = suite.start()
    w.wait_page(0)
    w.key("Return")
    w.wait_page(1)
    w.key("Down")
    for y, item, hand in ROWS:
        hover(w, 300, y)
        if y == 175:
            screen(suite, w, "pointer at row 175: the key choice stays", "en-fresh-menu-item0-shadow", (300, y))
        elif item is None:
            screen(suite, w, "pointer at row %d: no highlight" % y, "en-fresh-menu-shadow", (300, y))
        else:
            screen(suite, w, "pointer at row %d: item %d highlighted" % (y, item), "en-fresh-menu-shadow", (300, y))
        cursors.check(c, "pointer at row %d" % y, hand)
        suite.screenshot(w, "menu-pointer-row%d" % y)
    hover(w, 300, 250)
    suite.s.input.click(*w.client_point(300, 250))
    suite.stays(w, 1, "a click on the grey Add/Remove row")
    hover(w, 300, 100)
    w.key("Return")
    suite.stays(w, 1, "Enter with the pointer above the rows and no key choice")
    screen(suite, w, "after Enter above the rows", "en-fresh-menu-shadow", (300, 100))
    hover(w, 300, 360)
    w.key("Return")
    suite.ends(w, "Enter with the pointer on the Quit row")


def installed(suite):
    """The product installed: Install grey, the first Up chooses Quit, a click on
    the grey Install row does nothing, a click on the Quit row ends."""
    c, cursors = suite.checks, suite.cursors
    suite.set_registry(installed={0, 2})
    suite.park(0, 0)
    w = suite.start()
    w.wait_page(1)
    screen(suite, w, "installed: page 1 before any input", "en-installed-menu")
    w.key("Up")
    screen(suite, w, "installed: the first Up chooses Quit", "en-installed-menu-item3")
    hover(w, 300, 200)
    screen(suite, w, "installed: the pointer on the grey Install row", "en-installed-menu-shadow", (300, 200))
    cursors.check(c, "installed: the pointer on the grey Install row", hand=True)
    suite.s.input.click(*w.client_point(300, 200))
    suite.stays(w, 1, "installed: a click on the grey Install row")
    hover(w, 300, 360)
    suite.s.input.click(*w.client_point(300, 360))
    suite.ends(w, "a click on the Quit row")


if __name__ == "__main__":
    lib.run("en", [language_page, keys, pointer, installed])
