"""The selection page's parts list, space figures, destination field and folder
picker: toggling groups by click, Space and Enter, the required space with its
MB rounding and its floor at 0 MB, the Start rule in both modes, Back throwing
the changes away, the destination field re-read when it is left (a relative
path expanded, the free space of another drive) and read-only in change mode,
and the folder picker confirmed with a typed name or a drive root, and cancelled.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lib  # noqa: E402
from lib import BACK, BROWSE, DEST, GROUP_MB, START, drive, mb  # noqa: E402


def state(w):
    """(check images, required space text, Start enabled)."""
    required = lib.required_values(w)
    return [i.image for i in w.parts()], (required or [None])[0], w.control(START).enabled


def expect(suite, w, what, images, required_mb, start):
    """Waits a moment for the page to show the state, then checks it."""
    want = (images, mb(required_mb), start)
    drive.wait_quietly(lambda: state(w) == want, 3)
    suite.checks.equal(what, state(w), want)


def click_item(suite, w, g):
    suite.s.input.click(*w.parts()[g].centre())


def to_selection_page(suite, installed=None):
    """A start with the given groups installed (None: a fresh start), the menu's
    Install or Add/Remove item: page 2."""
    suite.set_registry(installed=installed)
    w = suite.start()
    if installed is None:
        w.wait_page(0)
        w.key("Return")
    w.wait_page(1)
    w.menu(drive.MENU_INSTALL if installed is None else drive.MENU_CHANGE)
    w.wait_page(2)
    return w


def required(images):
    return sum(mb for mb, image in zip(GROUP_MB, images) if image in (1, 3)) - sum(
        mb for mb, image in zip(GROUP_MB, images) if image in (2, 3))


def parts(suite):
    w = to_selection_page(suite)
    images = [1] * 9
    expect(suite, w, "fresh: all groups to be installed", images, sum(GROUP_MB), True)

    def toggled(what, g):
        images[g] ^= 1
        expect(suite, w, what, images, required(images), any(images))

    click_item(suite, w, 5)
    toggled("a click on group 5 deselects it", 5)
    w.key("Down")  # the clicked item has the list's focus: the next one
    w.key("space")
    toggled("Space on group 6", 6)
    w.key("Return")
    toggled("Enter on group 6", 6)
    c = suite.checks
    c.equal("Enter on the list: still page 2", w.page(), 2)
    suite.s.input.double_click(*w.parts()[7].centre())
    expect(suite, w, "a double click on group 7 toggles it twice", images, required(images), True)
    suite.s.input.click(*w.client_point(160, 250))  # the list below its last item
    expect(suite, w, "a click below the items toggles nothing", images, required(images), True)
    for g in range(9):
        if images[g]:
            click_item(suite, w, g)
            toggled("group %d deselected" % g, g)
    c.equal("nothing selected: Start disabled", w.control(START).enabled, False)
    click_item(suite, w, 2)
    toggled("group 2 selected again: Start enabled", 2)
    w.press(BACK)
    w.wait_page(1)
    w.menu(drive.MENU_INSTALL)
    w.wait_page(2)
    expect(suite, w, "Back and Install again: the choice starts afresh", [1] * 9, sum(GROUP_MB), True)


def change_mode(suite):
    installed = {0, 1, 3}
    w = to_selection_page(suite, installed)
    images = [3 if g in installed else 0 for g in range(9)]
    expect(suite, w, "change mode: nothing changed, Start disabled", images, 0, False)
    # (group clicked, its new image, required MB as shown, Start enabled)
    steps = [(1, 2, 0, True, "group 1 deselected: minus 2 MB shows as 0 MB, Start enabled"),
             (5, 1, 63, True, "group 5 selected: 65 MB less 2 MB"),
             (1, 3, 65, True, "group 1 selected again"),
             (5, 0, 0, False, "group 5 deselected again: no change, Start disabled")]
    for g, image, shown, start, what in steps:
        click_item(suite, w, g)
        images[g] = image
        assert max(required(images), 0) == shown, "the table's figure for %r" % what
        expect(suite, w, what, images, shown, start)
    suite.checks.equal("change mode: Browse disabled", w.control(BROWSE).enabled, False)
    leave_field(suite, w, r"D:\Elsewhere")
    suite.checks.equal("change mode: typing into the destination field changes nothing", w.control(DEST).text,
                       lib.DEFAULT_DEST)
    lib.check_free_space(suite, w, "change mode, the installed folder's drive", suite.unix("C:\\"))


def leave_field(suite, w, text):
    """Types text into the destination field (reached by a click) and leaves it with Tab."""
    suite.s.input.click(*w.control(DEST).centre())
    lib.wait_focus(w, DEST)
    w.key("End", "shift+Home", "BackSpace")
    w.type(text)
    w.key("Tab")
    lib.wait_focus(w, BACK)


def destination(suite):
    w = to_selection_page(suite)
    c = suite.checks
    lib.check_free_space(suite, w, "the default destination", suite.unix("C:\\"))
    leave_field(suite, w, r"Apps\Tovan")
    c.equal("a relative destination: expanded against the current folder", w.control(DEST).text,
            r"C:\Setup\Apps\Tovan")
    leave_field(suite, w, r"  D:\Apps  ")
    c.equal("a destination with blanks around it: trimmed", w.control(DEST).text, r"D:\Apps")
    lib.check_free_space(suite, w, "a destination on D:", "/dev/shm")
    w.press(BACK)
    w.wait_page(1)
    w.menu(drive.MENU_INSTALL)
    w.wait_page(2)
    c.equal("Back and Install again: the default destination", w.control(DEST).text, lib.DEFAULT_DEST)


def folder_picker(suite):
    """Typed names confirmed with Enter: the picker gives the path in its current
    folder; a drive root gets the product folder; Cancel changes nothing."""
    w = to_selection_page(suite)
    c = suite.checks
    cases = [("Tovan", "Apps", r"C:\Program Files\Apps", suite.unix("C:\\")),
             ("Apps", "D:\\", r"D:\Tovan", "/dev/shm")]
    for shown, typed, want, drive_folder in cases:
        dialog = lib.open_folder_dialog(suite, w)
        lib.check_folder_dialog(suite, w, dialog, shown)
        w.s.input.key("End", "shift+Home", "BackSpace")
        w.s.input.type(typed)
        w.s.input.key("Return")
        w.wait_no_box()
        c.equal("folder picker, %r typed: the destination" % typed, lib.wait_text(w, DEST, want), want)
        c.equal("folder picker, %r typed: the focus back on Browse" % typed, lib.wait_focus(w, BROWSE), BROWSE)
        lib.check_free_space(suite, w, "folder picker, %r typed" % typed, drive_folder)
    lib.open_folder_dialog(suite, w)
    w.s.input.key("Escape")
    w.wait_no_box()
    # The field already reads the old folder, so waiting for it proves nothing:
    # once the focus is back on Browse the program is done with the dialog, and
    # the field is read then, once.
    c.equal("folder picker cancelled: the focus back on Browse", lib.wait_focus(w, BROWSE), BROWSE)
    c.equal("folder picker cancelled: the destination unchanged", w.control(DEST).text, r"D:\Tovan")
    c.equal("folder picker cancelled: still page 2", w.page(), 2)


if __name__ == "__main__":
    lib.run("en", [parts, change_mode, destination, folder_picker])
