"""Shared pieces of the wizard's Wine tests: the program under test in a fresh
prefix, its installed state in the registry, what every page must show, and the
pictures the host composes for comparison. Checks go through a check list
(checklist.py) that goes on after a failed check and names every failure at the end.

The tests give input only through the X server (drive.py) and read back what
the windows show; see README "Tests".
"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import drive  # noqa: E402
import pictures  # noqa: E402
import texts  # noqa: E402
from drive import (BACK, BROWSE, CANCEL, CZECH, DEST, DEST_LABEL, ENGLISH, FILE_LINE, FRAME, FREE_LABEL,  # noqa: E402
                   FREE_VALUE, HEADING, PARTS, PERCENT_IDS, PROGRESS, QUIT, REQUIRED, SEPARATOR, START, STATUS,
                   DriveError)
from checklist import Checks  # noqa: E402
from pictures import BACKGROUND, CLIENT, PAGE_PICTURE, STAR_CELL, differences, png_rgb  # noqa: E402,F401
from texts import TEXTS  # noqa: E402

BUILD_DIR = os.environ.get("BUILD_DIR", os.path.join(drive.SOURCE_DIR, "build", "windows"))
SOURCE_DIR = os.environ.get("SOURCE_DIR", drive.SOURCE_DIR)
HOST_BUILD = os.environ.get("SETUP_HOST_BUILD", os.path.join(SOURCE_DIR, "build", "host"))
PACKAGE = os.environ.get("WIZARD_PACKAGE", os.path.join(BUILD_DIR, "wizard", "Setup.exe"))
SCREENS = os.environ.get("WIZARD_SCREENS", os.path.join(BUILD_DIR, "wizard", "screens"))

SETUP = r"C:\Setup\Setup.exe"
DEFAULT_DEST = r"C:\Program Files\Tovan"
VERSION_KEY = r"HKEY_LOCAL_MACHINE\Software\Halvick Software\Tovan\2.50"
PRODUCT_KEY = r"HKEY_LOCAL_MACHINE\Software\Halvick Software"

# Whole MB of each group of the test package (make_package.py), whose sizes count
# every file as whole 16 KB: 1024 KB is 1 MB, 1040 KB is 2 MB, the noise and the
# file after it in group 5 65552 KB, the 2001 files of group 7 32016 KB.
GROUP_MB = [1, 2, 1, 1, 1, 65, 1, 32, 1]


LOCALES = {"en": "en_US.UTF-8", "cs": "cs_CZ.UTF-8"}


def mb(n):
    return "%d MB" % n


# ---------------------------------------------------------------- the program in a prefix

class Suite:
    """A display, a fresh prefix with the test package at C:\\Setup\\Setup.exe, the
    probe, and the program's starts in one language."""

    def __init__(self, lang, refs):
        self.lang = lang
        self.t = TEXTS[lang]
        self.checks = Checks()
        self.refs = refs
        self.session = drive.Session(BUILD_DIR, locale=LOCALES[lang], pictures=refs)
        self.origin = None  # screen position of the client area, read from the first window
        self.apps = []

    def __enter__(self):
        if not os.path.isfile(PACKAGE):
            raise SystemExit("missing the test package %s (tests/wine/wizard/make_package.py)" % PACKAGE)
        self.s = self.session.__enter__()
        self.setup_unix = self.s.wine.copy_in(PACKAGE, SETUP)
        # Drive D: is a different file system (a tmpfs), so a destination there
        # shows another free space.
        os.symlink("/dev/shm", os.path.join(self.s.wine.prefix, "dosdevices", "d:"))
        return self

    def __exit__(self, *exc):
        self.session.__exit__(*exc)

    def unix(self, windows_path):
        return self.s.wine.unix_path(windows_path)

    def set_registry(self, installed=None, path=DEFAULT_DEST, setup_lang=None):
        """The product's registry values: the record of an installation of the
        groups in installed (None: no installation) and the stored language
        ("en" or "cs"; None: none)."""
        self.s.wine.run(["reg", "delete", PRODUCT_KEY, "/f"])
        values = []
        if installed is not None:
            values.append('"Path"="%s"' % path.replace("\\", "\\\\"))
            values += ['"Group%d"="%d"' % (g, 1 if g in installed else 0) for g in range(9)]
        if setup_lang:
            values.append('"SetupLang"="%s"' % {"en": "9", "cs": "5"}[setup_lang])
        if not values:
            return
        reg = os.path.join(self.s.wine.prefix, "drive_c", "values.reg")
        with open(reg, "w", encoding="ascii") as f:
            f.write("\r\n".join(["REGEDIT4", "", "[%s]" % VERSION_KEY] + values) + "\r\n")
        rc, out = self.s.wine.run(["reg", "import", r"C:\values.reg"])
        if rc != 0:
            raise DriveError("reg import failed: " + out)

    def park(self, x, y):
        """Puts the pointer at client point (x, y) of the window that is about to
        appear (or at screen point (x, y) before the first one has shown where it goes)."""
        if self.origin:
            x, y = self.origin[0] + x, self.origin[1] + y
        self.s.input.move(x, y)

    def park_outside(self):
        """The pointer out of the window's way, as a keyboard user leaves it."""
        self.s.input.move(2, 2)

    def start(self, exe=SETUP, cwd=None):
        """Starts the program and waits for its window; returns the wizard. The
        current folder is C:\\Setup."""
        app = self.s.start(exe, cwd=cwd or os.path.dirname(self.setup_unix))
        self.apps.append(app)
        w = drive.Wizard(self.s, app)
        self.origin = w.window.client[:2]
        return w

    def native(self, text):
        return texts.native(text, self.lang)

    def stop_all(self):
        """Ends what a scene left running, so that the next one starts afresh."""
        for app in self.apps:
            app.kill()
        self.apps = []

    def ends(self, w, how, timeout=20):
        """Checks that the program ends, with exit code 0."""
        try:
            rc = w.app.wait_exit(timeout)
        except DriveError as e:
            w.app.kill()
            return self.checks(how + " ends the program", False, str(e))
        return self.checks(how + " ends the program with exit code 0", rc == 0, "exit code %s" % rc)

    def stays(self, w, page, how, seconds=0.6):
        """Checks that the program is still on the page some time after an input."""
        time.sleep(seconds)
        ok = w.app.running() and w.page() == page and not self.s.boxes(w.hwnd)
        return self.checks("%s: still page %s" % (how, page), ok, w.describe() if w.app.running() else "ended")

    def screenshot(self, w, name):
        os.makedirs(SCREENS, exist_ok=True)
        path = os.path.join(SCREENS, "%s-%s.png" % (self.lang, name))
        w.screenshot(path)
        return path


# ---------------------------------------------------------------- what the pages show

def client_rect(w, control):
    left, top, right, bottom = control.rect
    ox, oy = w.window.client[:2]
    return left - ox, top - oy, right - left, bottom - top


# Styles below WS_DISABLED (the ones a control is made with besides WS_CHILD and
# WS_VISIBLE): a "button" is BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP | WS_GROUP.
BUTTON, DEFAULT_BUTTON = 0x34000, 0x34001
SS_LEFT, SS_CENTER, SS_RIGHT, SS_ETCHEDHORZ, SS_ETCHEDFRAME = 0, 1, 2, 0x10, 0x12
LIST_STYLE = 0x4045  # LVS_REPORT | LVS_SINGLESEL | LVS_SHAREIMAGELISTS | LVS_NOCOLUMNHEADER
EDIT_STYLE = 0x30080  # ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP
ES_READONLY = 0x800  # the destination field in change mode
STYLE_MASK = 0x07FFFFFF


def page_controls(page, lang, fresh=True, uninstaller=False):
    """(id, class, client position and size, text, enabled, style) of every
    control of a page; None: not compared. The separator's size is left out:
    Wine gives an etched line its own height."""
    t = TEXTS[lang]
    sep = (SEPARATOR, "Static", (10, 326, None, None), "", True, SS_ETCHEDHORZ)
    quit_at = (254, 344, 100, 26) if page in (0, 5, 6) else (488, 344, 100, 26)
    quit = (QUIT, "Button", quit_at, t["quit"], True, BUTTON)
    if page == 0:
        return [quit, (CZECH, "Button", (270, 104, 150, 44), "Česky (Czech)", True, BUTTON),
                (ENGLISH, "Button", (270, 204, 150, 44), "English", True, BUTTON), sep]
    if page == 1:
        return []
    if page == 2:
        return [(BACK, "Button", (248, 344, 100, 26), t["back"], True, BUTTON),
                (START, "Button", (348, 344, 100, 26), "Start", None, DEFAULT_BUTTON),  # the Start rule
                quit, (BROWSE, "Button", (488, 284, 100, 26), t["browse"], fresh, BUTTON), sep,
                (PARTS, "SysListView32", (10, 40, 300, 220), "", True, LIST_STYLE),
                (HEADING, "Static", (0, 10, 608, 18), t["heading_fresh" if fresh else "heading_change"], True,
                 SS_CENTER),
                (DEST_LABEL, "Static", (10, 272, 200, 20), t["dest_label"], True, SS_LEFT),
                (DEST, "Edit", (20, 291, 458, 20), None, True, EDIT_STYLE | (0 if fresh else ES_READONLY)),
                (FRAME, "Static", (320, 40, 278, 150), "", True, SS_ETCHEDFRAME),
                (REQUIRED, "Static", (330, 210, 180, 18), t["required"], True, SS_LEFT),
                (REQUIRED, "Static", (510, 210, 70, 18), None, True, SS_RIGHT),
                (FREE_LABEL, "Static", (330, 235, 180, 18), t["free"], True, SS_LEFT),
                (FREE_VALUE, "Static", (510, 235, 70, 18), None, True, SS_RIGHT)]
    if page in (3, 4):
        return ([(CANCEL, "Button", (254, 344, 100, 26), t["cancel"], page == 3, BUTTON),
                 (PROGRESS, "msctls_progress32", (20, 200, 568, 20), "", True, 0),
                 (STATUS, "Static", (30, 100, 548, 20), t["status_install" if page == 3 else "status_uninstall"],
                  True, SS_CENTER),
                 (FILE_LINE, "Static", (20, 170, 578, 20), None, True, SS_LEFT)] +
                [(cid, "Static", (x, 225, 30, 20), text, True, SS_CENTER)
                 for cid, x, text in zip(PERCENT_IDS, (5, 147, 289, 431, 566), ("0%", "25%", "50%", "75%", "100%"))]
                + [sep])
    if page in (5, 6):
        return [quit, sep]
    if page == 7:
        back = [] if uninstaller else [(BACK, "Button", (248, 344, 100, 26), t["back"], True, BUTTON)]
        return back + [(START, "Button", (348, 344, 100, 26), "Start", True, DEFAULT_BUTTON), quit, sep]
    raise ValueError(page)


def check_controls(suite, w, page, fresh=True, uninstaller=False, focus=None, where=""):
    """Every control of the page with its class, place, size, text, state and
    style, no other control, and the focus on the given control (None: on no
    control)."""
    checks = suite.checks
    where = where or "page %s" % page
    unmatched = [c for c in w.controls() if c.visible]
    for cid, cls, (x, y, width, height), text, enabled, style in page_controls(page, suite.lang, fresh, uninstaller):
        found = [c for c in unmatched if c.id == cid and c.cls.lower() == cls.lower()
                 and client_rect(w, c)[:2] == (x, y)]
        if not checks("%s: control %d, %s at (%d, %d)" % (where, cid, cls, x, y), bool(found),
                      "the page has %s" % [(c, client_rect(w, c)) for c in unmatched if c.id == cid]):
            continue
        c = found[0]
        unmatched.remove(c)
        got, want = {"style": hex(c.style & STYLE_MASK)}, {"style": hex(style)}
        if width is not None:
            got["size"], want["size"] = client_rect(w, c)[2:], (width, height)
        if text is not None:
            got["text"], want["text"] = c.text, suite.native(text)
        if enabled is not None:
            got["enabled"], want["enabled"] = c.enabled, enabled
        checks.equal("%s: control %d, its size, text, state and style" % (where, cid), got, want)
    checks("%s: no other controls" % where, not unmatched, "also %s" % unmatched)
    checks.equal("%s: the focus" % where, w.focused(), focus)


def required_values(w):
    """The texts of the required space figure (the value right of its label)."""
    return [x.text for x in w.controls() if x.id == REQUIRED and client_rect(w, x)[0] == 510]


def wait_focus(w, cid, timeout=5):
    drive.wait_quietly(lambda: w.focused() == cid, timeout)
    return w.focused()


def wait_text(w, cid, want, timeout=10):
    """The control's text once it reads want, or what it reads when the wait runs
    out: an edit field is asked by a message, which a program still busy closing a
    dialog answers late, on a loaded machine after the probe has given up."""
    drive.wait_quietly(lambda: w.control(cid).text == want, timeout)
    return w.control(cid).text


# ---------------------------------------------------------------- pictures

def check_picture(checks, w, what, area, reference, mask=None, tries=10):
    """The screen area compared pixel for pixel with the host's picture; a few
    tries, since the window draws itself a moment after the page has changed."""
    for attempt in range(tries):
        screen = w.pixels()
        count, first = differences(screen, CLIENT[0], area, reference, mask)
        if count == 0:
            break
        time.sleep(0.2)
    return checks(what + " matches the host's picture", count == 0, "%d pixels differ, first %s" % (count, first))


def star_frames():
    """The 90 frames of the menu's star as RGB rows of 40 x 40 pixels: bitmaps
    627, 624, 625, 626 and 623, each a strip of 18 frames side by side. Their
    transparent index shows as the background colour, as on the screen."""
    frames = []
    for bitmap in (627, 624, 625, 626, 623):
        width, height, rgb = png_rgb(os.path.join(SOURCE_DIR, "resources", "bitmaps", "b%d.bmp" % bitmap))
        for k in range(width // 40):
            frames.append(b"".join(rgb[3 * (y * width + 40 * k):3 * (y * width + 40 * k + 40)] for y in range(40)))
    return frames


def star_cell(screen):
    x0, y0, width, height = STAR_CELL
    return b"".join(screen[3 * ((y0 + y) * CLIENT[0] + x0):3 * ((y0 + y) * CLIENT[0] + x0 + width)]
                    for y in range(height))


def check_background(checks, w, what, area):
    """An area without controls or picture shows only the background colour."""
    screen = w.pixels()
    x0, y0, width, height = area
    other = sum(1 for y in range(y0, y0 + height) for x in range(x0, x0 + width)
                if tuple(screen[3 * (y * CLIENT[0] + x):3 * (y * CLIENT[0] + x) + 3]) != BACKGROUND)
    return checks(what + ": only the background colour", other == 0, "%d other pixels" % other)


def check_colours(checks, w, what, area, ground, ink=(0, 0, 0)):
    """Text drawn in the ink colour on the ground colour: the ground is the area's
    commonest colour and the ink appears (smoothed edges give greys between)."""
    screen = w.pixels()
    x0, y0, width, height = area
    count = {}
    for y in range(y0, y0 + height):
        for x in range(x0, x0 + width):
            i = 3 * (y * CLIENT[0] + x)
            colour = tuple(screen[i:i + 3])
            count[colour] = count.get(colour, 0) + 1
    commonest = max(count, key=count.get)
    return checks(what + ": text in %s on %s" % (ink, ground), commonest == ground and ink in count,
                  "commonest %s, ink %s" % (commonest, "present" if ink in count else "absent"))


# ---------------------------------------------------------------- the pointer's shape

def hand_cursor_shape():
    """The pixels the hand cursor (resources/cursor555.cur, 32 x 32, monochrome)
    covers: where its AND mask is 0."""
    with open(os.path.join(SOURCE_DIR, "resources", "cursor555.cur"), "rb") as f:
        data = f.read()
    offset = int.from_bytes(data[18:22], "little")
    header = int.from_bytes(data[offset:offset + 4], "little")
    width = int.from_bytes(data[offset + 4:offset + 8], "little")
    height = int.from_bytes(data[offset + 8:offset + 12], "little", signed=True) // 2
    stride = ((width + 31) // 32) * 4
    masks = offset + header + 2 * 4  # two colours in the table
    and_mask = masks + stride * height
    covered = set()
    for row in range(height):
        y = height - 1 - row  # rows bottom first
        for x in range(width):
            bit = data[and_mask + row * stride + x // 8] >> (7 - x % 8) & 1
            if not bit:
                covered.add((x, y))
    return covered


class Cursors:
    """Tells the hand cursor of the menu rows (the program's cursor resource) and
    the system arrow (as the window shows it where the arrow is the rule) apart."""

    def __init__(self, display):
        self.display = display
        self.hand = hand_cursor_shape()
        self.arrow = None

    def shape(self):
        return drive.cursor_image(self.display)

    def is_hand(self, image):
        return image.hot == (0, 12) and (image.width, image.height) == (32, 32) and image.opaque() == self.hand

    def is_arrow(self, image):
        return self.arrow is not None and (image.width, image.height, image.hot, image.pixels) == self.arrow

    def learn_arrow(self):
        """Takes the shape shown now (the pointer over a page that shows the
        arrow) as the arrow; false when that is the hand."""
        image = self.shape()
        if self.is_hand(image):
            return False
        self.arrow = (image.width, image.height, image.hot, image.pixels)
        return True

    def is_wait(self, image):
        """The wait cursor: any shape but the two the wizard shows otherwise."""
        return self.arrow is not None and not self.is_hand(image) and not self.is_arrow(image)

    def check(self, checks, what, hand, timeout=2, wait=False):
        """Checks for the hand (hand=True), the arrow or (wait=True) the wait
        cursor, waiting for it a moment."""
        want = self.is_wait if wait else self.is_hand if hand else self.is_arrow
        end = time.monotonic() + timeout
        while True:
            image = self.shape()
            if want(image) or time.monotonic() > end:
                break
            time.sleep(0.05)
        name = "wait" if wait else "hand" if hand else "arrow"
        return checks("%s: the %s cursor" % (what, name), want(image), repr(image))


# ---------------------------------------------------------------- a test

def run(lang, scenes):
    """Runs the scenes (functions of the suite) one after the other in one
    prefix; each starts the program afresh. Exits 1 when a check failed."""
    refs = pictures.References(os.path.join(HOST_BUILD, "tools", "wizard-pictures"), SOURCE_DIR)
    try:
        with Suite(lang, refs) as suite:
            suite.cursors = Cursors(suite.s.display.name)
            for scene in scenes:
                with suite.checks.scene(scene.__name__.replace("_", " ")):
                    try:
                        scene(suite)
                    finally:
                        suite.stop_all()
            suite.checks.finish()
    finally:
        refs.drop()


# ---------------------------------------------------------------- the folder picker

def open_folder_dialog(suite, w):
    """Clicks Browse and waits for the folder picker; returns its window."""
    w.press(BROWSE)
    return w.wait_box(20, "the folder picker").window


def check_folder_dialog(suite, w, dialog, name):
    """Its title and the three labels in the run's language, the folder's name in
    the name field, the dialog centred over the main window (in the windows'
    own rectangles)."""
    c, t = suite.checks, suite.t
    c.equal("folder picker: title", dialog.title, t["dialog_title"])
    controls = suite.s.probe.controls(dialog.hwnd)
    labels = {x.id: x.text for x in controls if x.id in t["labels"]}
    c.equal("folder picker: the three labels", labels, t["labels"])
    c.equal("folder picker: the name field", [x.text for x in controls if x.id == 1152], [name])
    main = w.refresh().rect
    width, height = dialog.rect[2] - dialog.rect[0], dialog.rect[3] - dialog.rect[1]
    want = (int((main[0] + main[2]) / 2) - int(width / 2), int((main[1] + main[3]) / 2) - int(height / 2))
    c.equal("folder picker: centred over the main window", dialog.rect[:2], want)


def free_mb(unix_path):
    """Free MB of the file system that holds a folder, as Wine reports it (the
    bytes available to the user)."""
    s = os.statvfs(unix_path)
    return s.f_bavail * s.f_frsize >> 20


def check_free_space(suite, w, what, unix_path):
    """The free space text against the file system's figure; other programs
    write to the disk meanwhile, so a small drift is allowed."""
    text = [x.text for x in w.controls() if x.id == FREE_VALUE]
    want = free_mb(unix_path)
    try:
        got = int(text[0].split()[0])
    except (IndexError, ValueError):
        got = None
    ok = got is not None and text[0].endswith(" MB") and abs(got - want) <= max(64, want // 50)
    return suite.checks(what + ": free space of its drive", ok, "shows %s, the drive has %d MB" % (text, want))
