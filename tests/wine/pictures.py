"""The wizard's pictures as the host composes them (tools/wizardpics, the
setup program's own composition code) and the screen held against them.

The wizard tests compare picture areas pixel for pixel; the driver (drive.py)
tells by them the pages whose controls are alike: the menu page, which has no
controls (as the window has none before it builds its first page), and the
install and uninstall finished pages, which have Quit alone.

The shell tests wait for a picture from the command line:

    python3 pictures.py wait NAME [SECONDS]

NAME is a picture of identify(), e.g. en-installed-menu or en-page6; the exit
code is 0 once the setup window shows it, 1 when it does not within SECONDS
(default 30). It reads the window through the probe and the X screen of
DISPLAY in WINEPREFIX, and takes wizard-pictures from the host build of
PKGTOOL (or SETUP_HOST_BUILD).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import types

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import drive  # noqa: E402

SOURCE_DIR = os.environ.get("SOURCE_DIR", drive.SOURCE_DIR)

CLIENT = (608, 384)
BACKGROUND = (192, 192, 192)
# The menu page: the star turns in client columns 118 to 157, rows 190 to 229 and
# is left out of comparisons.
STAR_CELL = (118, 190, 40, 40)
# The picture of pages 5, 6 and 7 in the client area.
PAGE_PICTURE = (52, 15, 504, 300)

LANGUAGES = ("en", "cs")
MENUS = ("fresh", "installed")
MENU_ITEMS = 4


def tool_beside(pkgtool):
    """wizard-pictures of the host build that holds pkgtool."""
    return os.path.join(os.path.dirname(os.path.abspath(pkgtool)), "wizard-pictures")


class References:
    """The host's composition of every wizard picture (wizard-pictures), made once
    per pointer position, read as RGB rows."""

    def __init__(self, tool, source_dir=SOURCE_DIR):
        self.tool, self.source_dir = tool, source_dir
        self.folder = tempfile.mkdtemp(prefix="wizard-references.")
        self.made = {}
        self.cache = {}
        self.known = None

    def prepare(self, *pointers):
        """Makes the pictures for several pointer positions side by side."""
        runs = []
        for pointer in pointers:
            if pointer not in self.made:
                out = os.path.join(self.folder, "%d_%d" % pointer)
                try:
                    run = subprocess.Popen([self.tool, out, "--pointer", "%d,%d" % pointer, "--source",
                                            self.source_dir], stdout=subprocess.DEVNULL)
                except OSError as e:
                    raise PictureError("cannot run %s: %s" % (self.tool, e))
                runs.append((pointer, out, run))
        for pointer, out, run in runs:
            if run.wait(120) != 0:
                raise PictureError("wizard-pictures failed for the pointer at %s" % (pointer,))
            self.made[pointer] = out

    def path(self, name, pointer=(304, 192)):
        self.prepare(pointer)
        return os.path.join(self.made[pointer], name + ".png")

    def rgb(self, name, pointer=(304, 192)):
        path = self.path(name, pointer)
        if path not in self.cache:
            self.cache[path] = png_rgb(path)
        return self.cache[path]

    def learn(self):
        """Reads the pictures identify() knows (a few seconds, once)."""
        if self.known is None:
            menus = ["%s-%s-menu" % (lang, menu) for lang in LANGUAGES for menu in MENUS]
            pages = ["%s-page%d" % (lang, page) for lang in LANGUAGES for page in (5, 6, 7)]
            self.known = ([(name, menu_pixels(self, name)) for name in menus] +
                          [(name, area_pixels(self.rgb(name), PAGE_PICTURE)) for name in pages])

    def identify(self, screen):
        """The name of the picture a screenshot of the client area (RGB rows of
        CLIENT[0] pixels) shows: LANG-fresh-menu or LANG-installed-menu for the
        menu page, whatever the pointer, its shadow, the highlighted item and the
        star; LANG-page5, -page6 or -page7 for the picture of those pages; None
        for none of them."""
        self.learn()
        for name, pixels in self.known:
            if all(screen[start:start + len(run)] == run for start, run in pixels):
                return name
        return None

    def drop(self):
        shutil.rmtree(self.folder, ignore_errors=True)


class PictureError(Exception):
    pass


def png_rgb(path):
    """(width, height, RGB bytes rows top first) of a picture file."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True,
                          timeout=60).stdout.split()
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True,
                          timeout=60).stdout
    return int(size[0]), int(size[1]), data


def area_pixels(reference, area):
    """(offset in a client screenshot, RGB bytes) of each row of a picture shown at area."""
    x0, y0, width, height = area
    _, _, data = reference
    return [(3 * ((y0 + y) * CLIENT[0] + x0), data[3 * y * width:3 * (y + 1) * width]) for y in range(height)]


def menu_pixels(refs, name):
    """(offset, RGB bytes) of the runs of the menu picture that every state of
    the page shows alike: the pixels that no highlighted item changes (the
    pictures of each item chosen by the keys; the pointer's choice shows the
    same), that are not of the background colour (where the pointer's shadow
    shows), and outside the star's cell."""
    width, _, base = refs.rgb(name)
    variants = [refs.rgb("%s-item%d" % (name, item))[2] for item in range(MENU_ITEMS)]
    background = bytes(BACKGROUND)
    sx, sy, sw, sh = STAR_CELL
    runs = []
    for y in range(CLIENT[1]):
        row = slice(3 * y * width, 3 * (y + 1) * width)
        same_row = all(v[row] == base[row] for v in variants)
        start = None
        for x in range(width + 1):
            keep = False
            if x < width:
                i = 3 * (y * width + x)
                pixel = base[i:i + 3]
                keep = (pixel != background and not (sx <= x < sx + sw and sy <= y < sy + sh) and
                        (same_row or all(v[i:i + 3] == pixel for v in variants)))
            if keep and start is None:
                start = x
            elif not keep and start is not None:
                runs.append((3 * (y * CLIENT[0] + start), base[3 * (y * width + start):3 * (y * width + x)]))
                start = None
    return runs


def differences(screen, screen_width, area, reference, mask=None, limit=5):
    """Pixels of the client area's screenshot (RGB rows of screen_width pixels)
    inside area = (x, y, w, h) that differ from the reference (w x h RGB rows),
    leaving out the rectangle mask; returns (count, the first few as (x, y,
    screen colour, reference colour))."""
    x0, y0, width, height = area
    ref_width, ref_height, ref = reference
    if (ref_width, ref_height) != (width, height):
        return width * height, [("size", (ref_width, ref_height))]
    count, first = 0, []
    for y in range(height):
        row = 3 * ((y0 + y) * screen_width + x0)
        line = screen[row:row + 3 * width]
        want = ref[3 * y * width:3 * (y + 1) * width]
        if line == want:
            continue
        for x in range(width):
            if line[3 * x:3 * x + 3] == want[3 * x:3 * x + 3]:
                continue
            if mask and mask[0] <= x0 + x < mask[0] + mask[2] and mask[1] <= y0 + y < mask[1] + mask[3]:
                continue
            count += 1
            if len(first) < limit:
                first.append((x0 + x, y0 + y, tuple(line[3 * x:3 * x + 3]), tuple(want[3 * x:3 * x + 3])))
    return count, first


def wait_command(name, seconds):
    """pictures.py wait: the setup window's picture, read until it is name."""
    host_build = os.environ.get("SETUP_HOST_BUILD", os.path.join(SOURCE_DIR, "build", "host"))
    refs = References(tool_beside(os.environ.get("PKGTOOL") or os.path.join(host_build, "tools", "pkgtool")))
    probe_exe = os.path.join(os.environ["BUILD_DIR"], "tests", "wine", "helpers", "winprobe.exe")
    probe, shown = None, [None]

    def shows():
        w = next((w for w in probe.windows() if w.cls == drive.MAIN_CLASS and w.title), None)
        shown[0] = refs.identify(drive.screen_pixels(os.environ["DISPLAY"], w.client)) if w else "no window"
        return shown[0] == name
    try:
        refs.learn()  # before the clock starts: the host's pictures take a moment
        # The probe in the calling test's prefix (WINEPREFIX and the rest come with the environment).
        probe = drive.Probe(types.SimpleNamespace(env=dict(os.environ)), probe_exe)
        ok = drive.wait_quietly(shows, seconds, interval=0.1)
    finally:
        if probe:
            probe.close()
        refs.drop()
    print("the setup window shows %s" % (shown[0] or "no known picture"), flush=True)
    return 0 if ok else 1


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4) or sys.argv[1] != "wait":
        sys.exit(__doc__)
    sys.exit(wait_command(sys.argv[2], float(sys.argv[3]) if len(sys.argv) == 4 else 30))
