"""Every page of the wizard in one language, as a user meets them: the language
page, the menu (fresh and with the product installed), the selection page in
both modes, the install progress and finished pages, the uninstall question of
the installer and of the uninstaller, the uninstall progress and finished pages.
For each: the controls with their classes, places, sizes, texts, states and the
focus; the page picture compared pixel for pixel with the host's composition
(or, on pages without one, the plain background); a screenshot; and Escape.

    pages.py en|cs
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lib  # noqa: E402
from lib import (BACK, BROWSE, CANCEL, CZECH, DEST, ENGLISH, GROUP_MB, PAGE_PICTURE, PARTS, QUIT, START,  # noqa: E402
                 STAR_CELL, drive, mb)

LANG = sys.argv[1] if len(sys.argv) > 1 else "en"
OTHER = "cs" if LANG == "en" else "en"


def language_page(suite):
    c, t, refs = suite.checks, suite.t, suite.refs
    w = suite.start()
    w.wait_page(0)
    c.equal("title", w.refresh().title, t["title"])
    c.equal("client area", w.window.client[2:], lib.CLIENT)
    mine = CZECH if LANG == "cs" else ENGLISH
    lib.check_controls(suite, w, 0, focus=mine)
    lib.check_picture(c, w, "page 0: Czech flag", (190, 105, 64, 43), refs.rgb("czech-flag"))
    lib.check_picture(c, w, "page 0: English flag", (190, 210, 64, 34), refs.rgb("english-flag"))
    lib.check_background(c, w, "page 0 above the buttons", (0, 0, 608, 100))
    w.point(99, 50)
    w.point(100, 50)
    c("page 0: the cursor is not the hand", suite.cursors.learn_arrow())
    suite.screenshot(w, "page0")
    w.key("Escape")
    suite.ends(w, "Escape on page 0")


def fresh_run(suite):
    """The other language's page 0, this language chosen by a click: the menu,
    the selection page, Back, an install with Escape on its progress page, the
    finished page."""
    c, t, refs = suite.checks, suite.t, suite.refs
    suite.set_registry(setup_lang=OTHER)
    w = suite.start()
    w.wait_page(0)
    c.equal("started in the other language: its title", w.refresh().title, suite.native(lib.TEXTS[OTHER]["title"]))
    c.equal("started in the other language: the focus on its button", w.focused(), CZECH if OTHER == "cs" else ENGLISH)
    suite.screenshot(w, "page0-%s-ui" % OTHER)
    mine = CZECH if LANG == "cs" else ENGLISH
    w.press(mine)
    w.wait_page(1)
    c.equal("the language button switches the title", w.refresh().title, t["title"])
    # The pointer rests on the button just clicked: the menu shows its shadow
    # and, when that lies on a menu row, the row's highlight.
    button = [(270 + 75, 104 + 22), (270 + 75, 204 + 22)][mine == ENGLISH]
    lib.check_picture(c, w, "page 1 after the click", (0, 0) + lib.CLIENT,
                      refs.rgb("%s-fresh-menu-shadow" % LANG, button), STAR_CELL)
    for item in range(4):
        w.key("Down")
        lib.check_picture(c, w, "page 1, item %d chosen with the keys" % item, (0, 0) + lib.CLIENT,
                          refs.rgb("%s-fresh-menu-item%d-shadow" % (LANG, item), button), STAR_CELL)
        suite.screenshot(w, "menu-item%d" % item)
    w.point(300, 200)  # Install
    w.point(301, 200)  # a second move: the pointer takes the highlight back from the keys
    lib.check_picture(c, w, "page 1, the pointer on Install", (0, 0) + lib.CLIENT,
                      refs.rgb("%s-fresh-menu-shadow" % LANG, (301, 200)), STAR_CELL)
    suite.screenshot(w, "menu")
    w.menu(drive.MENU_INSTALL)
    w.wait_page(2)
    selection_page(suite, w, fresh=True)
    suite.screenshot(w, "page2")
    dialog = lib.open_folder_dialog(suite, w)
    lib.check_folder_dialog(suite, w, dialog, "Tovan")
    suite.screenshot(w, "folder-picker")
    w.s.input.key("Escape")
    w.wait_no_box()
    c.equal("folder picker cancelled: the focus on Browse", lib.wait_focus(w, BROWSE), BROWSE)
    w.press(BACK)
    w.wait_page(1)
    w.menu(drive.MENU_INSTALL)
    w.wait_page(2)
    w.press(START)
    # The install run takes a few seconds: its page is read while it works and
    # while it asks.
    w.wait_page(3)
    c.equal("page 3: the focus on Cancel", w.focused(), CANCEL)
    suite.screenshot(w, "page3")
    w.key("Escape")
    box = w.wait_box()
    c.equal("Escape on page 3: the break question", box.caption, t["break_caption"])
    lib.check_controls(suite, w, 3, focus=None, where="page 3 under the break question")
    lib.check_background(c, w, "page 3 above the status line", (0, 0, 608, 100))
    box.press(drive.IDNO)
    w.wait_no_box()
    w.wait_page(5, timeout=120)
    lib.check_controls(suite, w, 5, focus=QUIT)
    lib.check_picture(c, w, "page 5", PAGE_PICTURE, refs.rgb("%s-page5" % LANG))
    suite.screenshot(w, "page5")
    w.key("Escape")
    suite.ends(w, "Escape on page 5")


def selection_page(suite, w, fresh, installed=()):
    c, t = suite.checks, suite.t
    # In change mode Start is disabled until the selection changes: the list has the focus.
    lib.check_controls(suite, w, 2, fresh=fresh, focus=START if fresh else PARTS)
    start = w.control(START)
    c.equal("page 2: Start enabled", start.enabled, fresh)
    items = w.parts()
    c.equal("page 2: the group names", [i.text for i in items], [suite.native(n) for n in t["groups"]])
    c.equal("page 2: the group sizes", [i.size_text for i in items], [mb(n) for n in GROUP_MB])
    want_images = [1] * 9 if fresh else [3 if g in installed else 0 for g in range(9)]
    c.equal("page 2: the check images", [i.image for i in items], want_images)
    c.equal("page 2: item 0 selected", [i.index for i in items if i.selected], [0])
    c.equal("page 2: required space", lib.required_values(w), [mb(sum(GROUP_MB)) if fresh else mb(0)])
    c.equal("page 2: destination", w.control(DEST).text, lib.DEFAULT_DEST)
    lib.check_background(c, w, "page 2 above the heading", (0, 0, 608, 10))
    # Static texts sit on the window's background; the field and the list keep
    # the system's white.
    lib.check_colours(c, w, "page 2 heading", (0, 10, 608, 18), lib.BACKGROUND)
    lib.check_colours(c, w, "page 2 destination label", (10, 272, 200, 20), lib.BACKGROUND)
    # Read-only in change mode, the field takes the static texts' colours.
    lib.check_colours(c, w, "page 2 destination field", (22, 293, 454, 16),
                      (255, 255, 255) if fresh else lib.BACKGROUND)
    lib.check_colours(c, w, "page 2 parts list", (12, 42, 296, 216), (255, 255, 255))


def installed_run(suite):
    """The product recorded as installed: the installed menu, the selection page
    in change mode, the installer's uninstall question."""
    c, refs = suite.checks, suite.refs
    installed = {0, 1, 3}
    suite.set_registry(installed)
    suite.park(0, 0)  # the client's origin: no pointer movement, no shadow
    w = suite.start()
    w.wait_page(1)
    lib.check_picture(c, w, "page 1 installed", (0, 0) + lib.CLIENT, refs.rgb("%s-installed-menu" % LANG),
                      STAR_CELL)
    suite.screenshot(w, "menu-installed")
    w.key("Down", "Down", "Return")  # Add/Remove
    w.wait_page(2)
    selection_page(suite, w, fresh=False, installed=installed)
    suite.screenshot(w, "page2-change")
    w.press(BACK)
    w.wait_page(1)
    w.point(0, 0)
    w.key("End", "Up", "Return")  # Uninstall
    w.wait_page(7)
    lib.check_controls(suite, w, 7, focus=START)
    lib.check_picture(c, w, "page 7 of the installer", PAGE_PICTURE, refs.rgb("%s-page7" % LANG))
    suite.screenshot(w, "page7")
    w.key("Escape")
    suite.ends(w, "Escape on page 7")


def uninstaller_run(suite):
    """Uninstal.exe: the question without Back, the progress page, the finished page."""
    c, refs = suite.checks, suite.refs
    suite.set_registry({0, 1, 3})
    if not os.path.exists(suite.unix(lib.DEFAULT_DEST + r"\Uninstal.exe")):
        suite.s.wine.copy_in(suite.setup_unix, lib.DEFAULT_DEST + r"\Uninstal.exe")
    w = suite.start(lib.DEFAULT_DEST + r"\Uninstal.exe")
    w.wait_page(7)
    lib.check_controls(suite, w, 7, uninstaller=True, focus=START)
    lib.check_picture(c, w, "page 7 of the uninstaller", PAGE_PICTURE, refs.rgb("%s-page7" % LANG))
    w.press(START)
    # The uninstall run is short (two thousand listed files, none of them there):
    # the program is held (SIGSTOP) as soon as its page shows, the page is read,
    # and Escape and Enter are given then, so that it takes them on page 4 when it
    # goes on and they change nothing (on page 6 Escape would end the program).
    w.wait_page(4)
    w.app.pause()
    try:
        w.key("Escape", "Return")
        suite.cursors.check(c, "page 4, the pointer where Start was", hand=False, wait=True)
        lib.check_controls(suite, w, 4, focus=None)
        suite.screenshot(w, "page4")
    finally:
        w.app.resume()
    w.wait_page(6, timeout=60)
    c("Escape and Enter on page 4: the program goes on", w.app.running())
    suite.cursors.check(c, "page 6", hand=False)
    lib.check_controls(suite, w, 6, focus=QUIT)
    lib.check_picture(c, w, "page 6", PAGE_PICTURE, refs.rgb("%s-page6" % LANG))
    suite.screenshot(w, "page6")
    w.key("Escape")
    suite.ends(w, "Escape on page 6")


if __name__ == "__main__":
    lib.run(LANG, [language_page, fresh_run, installed_run, uninstaller_run])
