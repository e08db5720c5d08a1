"""Real-input driver for the Wine tests of the setup program.

Input goes through the window system only: key presses and pointer moves and
clicks are delivered by the X server (xdotool's XTEST), exactly as a person's
would be; nothing here sends a message that presses a control. What the windows
show is read back by the test-only probe (helpers/winprobe.cpp) running inside
Wine, kept open for the whole run ("serve"), and by screenshots of the X screen.
The pages whose controls are alike (the menu page has none, the two finished
pages only Quit) are told by their pictures against the host's (pictures.py).

Usage (python3, standard library only):

    refs = pictures.References(pictures.tool_beside(pkgtool))
    with drive.Session(build_dir, pictures=refs) as s:  # display, fresh prefix, probe
        app = s.start(setup_exe)                 # the program, in the background
        w = drive.Wizard(s, app)
        w.wait_page(0)
        w.press(drive.ENGLISH)                   # pointer to the button, click
        w.wait_page(1)
        w.menu(drive.MENU_INSTALL)
        w.key("Escape")
        app.wait_exit(30)

Every wait is bounded and polls a condition; a timeout raises DriveError
naming what was awaited and what the screen showed instead.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))

# Control ids of the wizard.
BACK, START, QUIT, SEPARATOR, PARTS, HEADING = 13000, 13001, 13002, 13003, 13004, 13005
DEST_LABEL, DEST, BROWSE, FRAME = 13008, 13009, 13010, 13011
REQUIRED, FREE_LABEL, FREE_VALUE = 13018, 13020, 13021
CANCEL, PROGRESS, STATUS, FILE_LINE = 13022, 13023, 13024, 13025
PERCENT_IDS = (13026, 13027, 13028, 13029, 13030)  # 0% to 100% under the progress bar
CZECH, ENGLISH = 13031, 13032

# Menu items of page 1: rows 176 + 50 k to 225 + 50 k of the client area.
MENU_INSTALL, MENU_CHANGE, MENU_UNINSTALL, MENU_QUIT = 0, 1, 2, 3

# Message box buttons (dialog ids).
IDOK, IDCANCEL, IDRETRY, IDYES, IDNO = 1, 2, 4, 6, 7

# The menu page samples the pointer every 55 ms; this leaves room for a few ticks.
POINTER_SAMPLE_WAIT = 0.2

MAIN_CLASS = "TovanSetupClass"
BOX_CLASS = "#32770"


class DriveError(Exception):
    pass


def wait_until(what, poll, timeout, interval=0.05, state=None):
    """Calls poll until it returns something true; bounded by timeout seconds."""
    end = time.monotonic() + timeout
    while True:
        value = poll()
        if value:
            return value
        if time.monotonic() >= end:
            shown = ""
            if state:
                try:
                    shown = "; the screen shows: " + state()
                except Exception as e:  # the state itself may be what broke
                    shown = "; the screen cannot be read: %s" % e
            raise DriveError("timed out after %.0f s waiting for %s%s" % (timeout, what, shown))
        time.sleep(interval)


def wait_quietly(poll, timeout, interval=0.05):
    """As wait_until, but a timeout only ends the wait, for a caller whose own
    check then says what is wrong; returns poll's value, or None."""
    try:
        return wait_until("", poll, timeout, interval)
    except DriveError:
        return None


# ---------------------------------------------------------------- display and Wine

class Display:
    """The user's display when DISPLAY is set, else a private Xvfb."""

    def __init__(self):
        self.process = None
        self.name = os.environ.get("DISPLAY", "")

    def start(self):
        if self.name:
            return self
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        end = time.monotonic() + 20
        while not number.endswith(b"\n") and time.monotonic() < end:
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        if not number.strip():
            self.stop()
            raise DriveError("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        return self

    def stop(self):
        if self.process:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
            self.process = None


def make_clean_prefix(clean):
    """The cached clean 32-bit prefix, made once under a lock."""
    clean = os.path.abspath(clean)
    if os.path.exists(os.path.join(clean, ".ready")):
        return clean
    os.makedirs(os.path.dirname(clean), exist_ok=True)
    script = ". '%s/scripts/wine-env.sh' && wine_make_clean_prefix '%s'" % (SOURCE_DIR, clean)
    subprocess.run(["bash", "-c", script], check=True, timeout=600)
    return clean


class Wine:
    """One fresh prefix, copied from the clean one, and the programs run in it."""

    def __init__(self, clean_prefix, display, locale=None):
        self.prefix = tempfile.mkdtemp(prefix="wineprefix.")
        subprocess.run(["cp", "-a", make_clean_prefix(clean_prefix) + "/.", self.prefix + "/"], check=True)
        ready = os.path.join(self.prefix, ".ready")
        if os.path.exists(ready):
            os.remove(ready)
        # Wine links the user's Desktop, Documents and other folders to the Unix
        # home: make them folders of the prefix, so that shortcuts and settings
        # files land (and are checked) inside it and go with it.
        users = os.path.join(self.prefix, "drive_c", "users")
        for user in os.listdir(users):
            for name in os.listdir(os.path.join(users, user)):
                path = os.path.join(users, user, name)
                if os.path.islink(path):
                    os.remove(path)
                    os.mkdir(path)
        self.env = dict(os.environ)
        # No winemenubuilder: it would mirror the shortcuts into the desktop's menus.
        overrides = os.environ.get("WINEDLLOVERRIDES", "mscoree,mshtml=")
        self.env.update(WINEPREFIX=self.prefix, WINEARCH="win32", DISPLAY=display,
                        WINEDEBUG=os.environ.get("WINEDEBUG", "-all"),
                        WINEDLLOVERRIDES=overrides + ";winemenubuilder.exe=d")
        if locale:
            # The wizard's language follows LANG; code page 1250 texts need a Czech LC_CTYPE.
            self.env.pop("LC_ALL", None)
            self.env.update(LANG=locale, LC_CTYPE="cs_CZ.UTF-8" if locale.startswith("cs") else locale)

    def start(self, args, cwd=None):
        return subprocess.Popen(["wine"] + list(args), env=self.env, cwd=cwd, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def run(self, args, timeout=60):
        """Runs a program to its end; its output goes through a file, since the
        prefix's own processes started with it would hold a pipe open."""
        with tempfile.TemporaryFile() as out:
            rc = subprocess.run(["wine"] + list(args), env=self.env, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.DEVNULL, timeout=timeout).returncode
            out.seek(0)
            return rc, out.read().decode("utf-8", "replace").replace("\r\n", "\n")

    def server(self, *args, timeout=60):
        subprocess.run(["wineserver"] + list(args), env=self.env, timeout=timeout,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop_server(self):
        """Ends every program of the prefix; the server writes the registry files as it goes."""
        self.server("-k", timeout=30)
        self.server("-w", timeout=30)

    def copy_in(self, source, windows_path):
        """Copies a file into the prefix, making its folder; returns its Unix path."""
        path = self.unix_path(windows_path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        shutil.copyfile(source, path)
        return path

    def unix_path(self, windows_path):
        """C:\\a\\b -> the prefix's drive_c/a/b, each part matched without regard to case."""
        drive, _, rest = windows_path.partition(":")
        path = os.path.join(self.prefix, "drive_" + drive.lower())
        for part in [p for p in rest.replace("\\", "/").split("/") if p]:
            exact = os.path.join(path, part)
            if not os.path.exists(exact) and os.path.isdir(path):
                for name in os.listdir(path):
                    if name.lower() == part.lower():
                        exact = os.path.join(path, name)
                        break
            path = exact
        return path

    def running(self, word):
        """The ids of the prefix's processes whose command line holds word
        (without regard to case): Wine shows a program's Windows path there."""
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/environ" % pid, "rb") as f:
                    if ("WINEPREFIX=" + self.prefix).encode() not in f.read().split(b"\0"):
                        continue
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    if word.lower().encode() in f.read().lower():
                        found.append(int(pid))
            except OSError:
                continue
        return found

    def drop(self):
        try:
            self.server("-k", timeout=20)
        except subprocess.TimeoutExpired:
            pass
        shutil.rmtree(self.prefix, ignore_errors=True)


# ---------------------------------------------------------------- reading: the probe

def _unescape(field):
    out, i = [], 0
    while i < len(field):
        c = field[i]
        if c == "\\" and i + 1 < len(field):
            out.append({"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}.get(field[i + 1], field[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


class Window:
    def __init__(self, f):
        self.hwnd, self.pid = int(f[1]), int(f[2])
        self.cls, self.title = f[3], f[4]
        self.enabled = f[5] == "1"
        self.rect = tuple(int(v) for v in f[6:10])
        self.client = tuple(int(v) for v in f[10:14])  # screen x, y of the client origin, width, height
        self.owner = int(f[14])

    def __repr__(self):
        return "%s %r" % (self.cls, self.title)


class Control:
    def __init__(self, f):
        self.hwnd, self.id = int(f[1]), int(f[2])
        self.cls, self.text = f[3], f[4]
        self.enabled, self.visible, self.focused = f[5] == "1", f[6] == "1", f[7] == "1"
        self.rect = tuple(int(v) for v in f[8:12])
        self.style = int(f[12])

    def centre(self):
        left, top, right, bottom = self.rect
        return (left + right) // 2, (top + bottom) // 2

    def __repr__(self):
        return "%d %s %r%s%s" % (self.id, self.cls, self.text, "" if self.enabled else " disabled",
                                 " focused" if self.focused else "")


class Item:
    def __init__(self, f):
        self.index, self.text, self.size_text = int(f[1]), f[2], f[3]
        self.image, self.selected, self.focused = int(f[4]), f[5] == "1", f[6] == "1"
        self.rect = tuple(int(v) for v in f[7:11])

    def centre(self):
        left, top, right, bottom = self.rect
        return (left + right) // 2, (top + bottom) // 2


class Probe:
    """winprobe.exe serve inside Wine: one process answers every question."""

    def __init__(self, wine, probe_exe):
        self.process = subprocess.Popen(["wine", probe_exe, "serve"], env=wine.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

    def call(self, *words):
        line = "\t".join(str(w) for w in words) + "\n"
        try:
            self.process.stdin.write(line.encode("utf-8"))
            self.process.stdin.flush()
        except BrokenPipeError:
            raise DriveError("the probe has ended")
        rows = []
        while True:
            raw = self.process.stdout.readline()
            if not raw:
                raise DriveError("the probe has ended")
            fields = [_unescape(f) for f in raw.decode("utf-8", "replace").rstrip("\r\n").split("\t")]
            if fields[0] == "end":
                return int(fields[1]), rows
            rows.append(fields)

    def windows(self):
        return [Window(f) for f in self.call("windows")[1] if f[0] == "window"]

    def controls(self, hwnd):
        return [Control(f) for f in self.call("controls", hwnd)[1] if f[0] == "control"]

    def listview(self, hwnd):
        return [Item(f) for f in self.call("listview", hwnd)[1] if f[0] == "item"]

    def read_link(self, path):
        rc, rows = self.call("read-link", path)
        return rows[0][1:] if rc == 0 and rows else None

    def make_link(self, path, target, description, workdir):
        return self.call("make-link", path, target, description, workdir)[0] == 0

    def version(self, path):
        """The version information as the system's version calls read it: (file
        version, product version), [(language, code page, company, description,
        file version, product, product version, copyright)], or None."""
        rc, rows = self.call("version", path)
        if rc != 0 or not rows or rows[0][0] != "fixed":
            return None
        return tuple(rows[0][1:3]), [(r[1], int(r[2])) + tuple(r[3:]) for r in rows[1:] if r[0] == "strings"]

    def tamper(self, path):
        """What another program of the user achieves on a file: {attempt: "done"
        or the error code} for open-for-writing, rename and delete."""
        return {r[1]: r[2] for r in self.call("tamper", path)[1] if r[0] == "tamper"}

    def close(self):
        try:
            self.process.stdin.close()
            self.process.wait(10)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()


# ---------------------------------------------------------------- pressing: the X server

class Input:
    """Keys and the pointer through xdotool (XTEST events of the X server)."""

    def __init__(self, display):
        self.env = dict(os.environ, DISPLAY=display)

    def _run(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def location(self):
        out = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=self.env, capture_output=True,
                             text=True, timeout=30).stdout
        g = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(g.get("X", -1)), int(g.get("Y", -1))

    def move(self, x, y):
        # A move to where the pointer already is has nothing to wait for, yet
        # "mousemove --sync" then waits many seconds for a motion event.
        if self.location() != (x, y):
            self._run("mousemove", "--sync", x, y)

    def click(self, x, y, button=1):
        self.move(x, y)
        self._run("click", button)

    def click_here(self, button=1):
        self._run("click", button)

    def double_click(self, x, y):
        self.move(x, y)
        self._run("click", "--repeat", 2, "--delay", 80, 1)

    def key(self, *names):
        self._run("key", "--delay", 40, *names)

    def type(self, text):
        self._run("type", "--delay", 30, text)

    def focus_x_window_at(self, rect):
        """Gives the X input focus to the X window that covers rect exactly (the
        window system's own focus change, as a window manager would make it)."""
        left, top, right, bottom = rect
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], env=self.env,
                             capture_output=True, text=True, timeout=30).stdout.split()
        for wid in out:
            geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], env=self.env,
                                      capture_output=True, text=True, timeout=30).stdout
            g = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
            try:
                x, y, w, h = (int(g[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
            except (KeyError, ValueError):
                continue
            if (x, y) == (left, top) and (w, h) == (right - left, bottom - top):
                self._run("windowfocus", "--sync", wid)
                return True
        return False


def screenshot(display, path, crop=None):
    """The X screen (or the rectangle crop = (x, y, w, h) of it) as a PNG."""
    args = ["import", "-display", display, "-window", "root"]
    if crop:
        args += ["-crop", "%dx%d+%d+%d" % (crop[2], crop[3], crop[0], crop[1]), "+repage"]
    subprocess.run(args + [path], check=True, timeout=60)


def screen_pixels(display, crop):
    """RGB bytes of the rectangle crop = (x, y, w, h) of the X screen, rows top first."""
    args = ["import", "-display", display, "-window", "root", "-crop",
            "%dx%d+%d+%d" % (crop[2], crop[3], crop[0], crop[1]), "+repage", "-depth", "8", "rgb:-"]
    return subprocess.run(args, check=True, capture_output=True, timeout=60).stdout


class CursorImage:
    """The pointer's shape as the X server shows it: size, hot spot and ARGB pixels
    (rows top first)."""

    def __init__(self, width, height, hot, pixels):
        self.width, self.height, self.hot, self.pixels = width, height, hot, pixels

    def opaque(self):
        """The set of (x, y) that the shape covers."""
        return {(i % self.width, i // self.width) for i, p in enumerate(self.pixels) if p >> 24}

    def __repr__(self):
        return "cursor %dx%d, hot spot %s" % (self.width, self.height, self.hot)


def cursor_image(display):
    """The current pointer shape through the XFixes extension (libXfixes): what the
    user sees, whichever program set it."""
    import ctypes

    class XFixesCursorImage(ctypes.Structure):
        _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                    ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                    ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                    ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]

    x11, xfixes = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(XFixesCursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise DriveError("cannot open display %s for the cursor" % display)
    try:
        image = xfixes.XFixesGetCursorImage(connection)
        if not image:
            raise DriveError("the X server gives no cursor image")
        c = image.contents
        # Each pixel is an ARGB value in an unsigned long.
        pixels = [c.pixels[i] & 0xFFFFFFFF for i in range(c.width * c.height)]
        shape = CursorImage(c.width, c.height, (c.xhot, c.yhot), pixels)
        x11.XFree(image)
        return shape
    finally:
        x11.XCloseDisplay(connection)


# ---------------------------------------------------------------- a session

class Session:
    """Display, fresh prefix, probe and input for one scenario."""

    def __init__(self, build_dir, locale=None, clean_prefix=None, pictures=None):
        self.build_dir = os.path.abspath(build_dir)
        self.locale = locale
        self.pictures = pictures  # pictures.References: the wizard's pages by their pictures
        self.clean_prefix = clean_prefix or os.path.join(self.build_dir, "wineprefix-clean")
        self.probe_exe = os.path.join(self.build_dir, "tests", "wine", "helpers", "winprobe.exe")

    def __enter__(self):
        if self.pictures:
            self.pictures.learn()  # before any wait: the host's pictures take a few seconds
        self.display = Display().start()
        try:
            self.wine = Wine(self.clean_prefix, self.display.name, self.locale)
            self.wine.server("-p")  # keep the server up between programs
            self.probe = Probe(self.wine, self.probe_exe)
            self.input = Input(self.display.name)
        except BaseException:
            self.display.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.probe.close()
        self.wine.drop()
        self.display.stop()

    def start(self, exe, cwd=None, args=()):
        return App(self, exe, cwd, args)

    def boxes(self, owner=None):
        """Visible message boxes (dialogs of class #32770), with their texts and buttons."""
        found = []
        for w in self.probe.windows():
            if w.cls == BOX_CLASS and (owner is None or w.owner == owner):
                found.append(Box(self, w))
        return found


class Box:
    def __init__(self, session, window):
        self.session, self.window = session, window
        self.caption = window.title
        self.controls = session.probe.controls(window.hwnd)
        statics = [c for c in self.controls if c.cls.lower() == "static" and c.text]
        self.text = statics[0].text if statics else ""
        self.buttons = {c.id: c.text.replace("&", "") for c in self.controls
                        if c.cls.lower() == "button" and c.visible}

    def press(self, button_id):
        """Clicks the box's button with the given dialog id."""
        for c in self.controls:
            if c.id == button_id and c.cls.lower() == "button":
                self.session.input.click(*c.centre())
                return
        raise DriveError("the box %r has no button %d (it has %s)" % (self.caption, button_id, self.buttons))

    def __repr__(self):
        return "box %r: %r %s" % (self.caption, self.text, sorted(self.buttons.values()))


class App:
    """One run of a program in the background, bounded in time."""

    def __init__(self, session, exe, cwd=None, args=()):
        self.session = session
        self.exe = exe
        self.started = time.monotonic()
        self.process = session.wine.start([exe] + list(args), cwd=cwd)

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise DriveError("%s did not end within %d s" % (os.path.basename(self.exe), timeout))

    def seconds(self):
        return time.monotonic() - self.started

    def pause(self):
        """Stops the program where it is (SIGSTOP), so that a test can give its
        input at an exact point of a fast run; the input itself still goes through
        the X server and is taken when the program goes on."""
        os.kill(self.process.pid, signal.SIGSTOP)

    def resume(self):
        os.kill(self.process.pid, signal.SIGCONT)

    def kill(self):
        if self.running():
            self.process.kill()
            self.process.wait(10)


# ---------------------------------------------------------------- the wizard

# What the controls leave open: no controls is the menu page, or a window that
# has not built its first page yet; Quit and the separator alone are the install
# or the uninstall finished page. The picture the window shows tells (Wizard.page).
NO_CONTROLS, FINISHED = "no controls", "5 or 6"


def page_of(controls):
    """The wizard page its controls show: 0, 2, 3, 4 or 7, NO_CONTROLS or
    FINISHED, or None when no page is recognised. A page counts once its last
    control is made (the separator; on page 2 the free space value), since the
    probe may look while the page is being built."""
    ids = {c.id: c for c in controls}
    if not controls:
        return NO_CONTROLS
    if SEPARATOR not in ids or (PARTS in ids and FREE_VALUE not in ids):
        return None
    if CZECH in ids and ENGLISH in ids:
        return 0
    if PARTS in ids:
        return 2
    if PROGRESS in ids and CANCEL in ids:
        return 3 if ids[CANCEL].enabled else 4
    if START in ids and QUIT in ids:
        return 7
    if set(ids) == {QUIT, SEPARATOR}:
        return FINISHED
    return None


def page_of_picture(name):
    """The page whose picture pictures.References.identify named: 1 for a menu,
    5, 6 or 7; None for none."""
    if name and name.endswith("-menu"):
        return 1
    if name and name[:-1].endswith("-page"):
        return int(name[-1])
    return None


class Wizard:
    """The setup program's main window, driven by real input."""

    def __init__(self, session, app=None, timeout=60):
        self.s = session
        self.app = app
        self.hwnd = None
        self.window = wait_until("the setup window", self._find, timeout)
        self._focused_x = False

    def _find(self):
        for w in self.s.probe.windows():
            if w.cls == MAIN_CLASS and w.title:
                self.hwnd = w.hwnd
                return w
        return None

    def refresh(self):
        w = self._find()
        if w:
            self.window = w
        return w

    def controls(self):
        return self.s.probe.controls(self.hwnd)

    def control(self, cid):
        for c in self.controls():
            if c.id == cid:
                return c
        return None

    def picture(self):
        """The host's picture the client area shows (pictures.References.identify)."""
        if not self.s.pictures:
            raise DriveError("telling the menu and the finished pages needs the host's pictures")
        return self.s.pictures.identify(self.pixels())

    def page(self, wanted=None):
        """The page the window shows, or None. Where the controls leave it open,
        the picture tells; given the pages a caller waits for (wanted), it is
        looked at only when it may be one of them, and else left open."""
        page = page_of([c for c in self.controls() if c.visible])
        if page not in (NO_CONTROLS, FINISHED):
            return page
        possible = {1} if page == NO_CONTROLS else {5, 6}
        if wanted is not None and not possible & set(wanted):
            return page
        page = page_of_picture(self.picture())
        return page if page in possible else None

    def describe(self):
        parts = ["page %s" % self.page(), "controls %s" % self.controls()]
        boxes = self.s.boxes()
        if boxes:
            parts.append("boxes %s" % boxes)
        return ", ".join(parts)

    def wait_page(self, page, timeout=30):
        """Waits for a page, or for any of a tuple of pages, and returns the page
        reached; a message box that stays up for 2 s ends the wait at once,
        naming it (no page follows until someone answers it)."""
        wanted = page if isinstance(page, tuple) else (page,)
        what = "page " + " or ".join(map(str, wanted))
        box_since = [None]

        def poll():
            boxes = self.s.boxes(self.hwnd)
            if boxes:
                box_since[0] = box_since[0] or time.monotonic()
                if time.monotonic() - box_since[0] > 2:
                    raise DriveError("waiting for %s, a message box came instead: %s" % (what, boxes[0]))
                return None
            box_since[0] = None
            now = self.page(wanted)
            return (now,) if now in wanted else None
        return wait_until(what, poll, timeout, state=self.describe)[0]

    def wait_box(self, timeout=30, what="a message box"):
        return wait_until(what, lambda: (self.s.boxes(self.hwnd) or [None])[0], timeout, state=self.describe)

    def wait_no_box(self, timeout=30):
        return wait_until("no message box", lambda: not self.s.boxes(self.hwnd), timeout, state=self.describe)

    def point(self, x, y):
        """Moves the pointer to client point (x, y) and waits until the menu page's
        timer has sampled it: a click or Enter on page 1 acts on the last sample."""
        self.s.input.move(*self.client_point(x, y))
        time.sleep(POINTER_SAMPLE_WAIT)

    def client_point(self, x, y):
        """Screen position of client point (x, y)."""
        return self.window.client[0] + x, self.window.client[1] + y

    def ensure_keyboard(self):
        """The X input focus on the setup window, once, so that key presses reach it."""
        if not self._focused_x:
            self.refresh()
            self._focused_x = self.s.input.focus_x_window_at(
                (self.window.client[0], self.window.client[1], self.window.client[0] + self.window.client[2],
                 self.window.client[1] + self.window.client[3])) or self.s.input.focus_x_window_at(self.window.rect)

    def key(self, *names):
        self.ensure_keyboard()
        self.s.input.key(*names)

    def type(self, text):
        self.ensure_keyboard()
        self.s.input.type(text)

    def click_control(self, cid, timeout=15):
        c = wait_until("control %d" % cid, lambda: self.control(cid), timeout, state=self.describe)
        self.s.input.click(*c.centre())

    def press(self, cid, keys=False, timeout=15):
        """Presses a button: a click on it, or with keys=True Tab to it and Enter."""
        if not keys:
            return self.click_control(cid, timeout)
        self.focus(cid)
        self.key("Return")

    def focused(self):
        for c in self.controls():
            if c.focused:
                return c.id
        return None

    def focus(self, cid, limit=12):
        """Moves the focus to a control with Tab, as a keyboard user would."""
        for _ in range(limit):
            if self.focused() == cid:
                return
            self.key("Tab")
            time.sleep(0.05)
        if self.focused() != cid:
            raise DriveError("Tab does not reach control %d: %s" % (cid, self.describe()))

    def menu_area(self):
        """Pixels of the menu rows right of the turning star (client columns 160
        to 607, rows 176 to 375): they change when the wizard redraws the menu."""
        self.refresh()
        x, y = self.client_point(160, 176)
        return screen_pixels(self.s.display.name, (x, y, 448, 200))

    def point_menu(self, item, timeout=15):
        """Moves the pointer onto a menu row and waits until the wizard has taken
        it in. The menu reads the pointer only on its timer (55 ms) and answers a
        click with the item of the last sample, so a click right after a jump
        would choose the item under the old position. A new sample redraws the
        menu (shadow and highlight move): wait for the change, then for two equal
        readings, so that no older sample is still on its way. The point on the
        row is chosen far enough from the pointer that the shadow must move (a
        move of a pixel or two may redraw nothing, and a click on a window whose
        pointer did not move may go unseen after a message box)."""
        ox, oy = self.s.input.location()
        x = 450 if abs(ox - self.window.client[0] - 300) < 60 else 300
        target = self.client_point(x, 200 + 50 * item)
        before = self.menu_area()
        self.s.input.move(*target)
        last = [before]

        def settled():
            now = self.menu_area()
            done = now != before and now == last[0]
            last[0] = now
            return done
        wait_until("the menu to take the pointer on item %d" % item, settled, timeout, interval=0.06,
                   state=self.describe)

    def menu(self, item, keys=False):
        """Chooses a menu item of page 1 with a click on its row, or with keys Home,
        Down and Enter (the pointer then rests above the menu rows)."""
        if not keys:
            self.point_menu(item)
            self.s.input.click_here()
            return
        self.s.input.move(*self.client_point(300, 60))
        self.key("Home", *(["Down"] * item), "Return")

    def parts(self):
        lv = self.control(PARTS)
        return self.s.probe.listview(lv.hwnd) if lv else []

    def select_groups(self, wanted, keys=False):
        """Toggles the parts list until exactly the groups in wanted are selected
        (image 1 or 3); by clicks on the rows, or by arrow keys and Space."""
        for g in range(9):
            items = self.parts()
            if len(items) != 9:
                raise DriveError("the parts list has %d items" % len(items))
            selected = items[g].image in (1, 3)
            if selected == (g in wanted):
                continue
            if keys:
                self.focus(PARTS)
                for _ in range(12):
                    current = [i.index for i in self.parts() if i.selected]
                    if current == [g]:
                        break
                    self.key("Down" if not current or current[0] < g else "Up")
                self.key("space")
            else:
                self.s.input.click(*items[g].centre())
            wait_until("group %d toggled" % g, lambda: (self.parts()[g].image in (1, 3)) == (g in wanted), 10,
                       state=self.describe)

    def set_destination(self, path, keys=False):
        """Types a destination into the field (reached by a click, or by Tab) and
        leaves it with Tab."""
        field = wait_until("the destination field", lambda: self.control(DEST), 10)
        if keys:
            self.focus(DEST)
        else:
            self.s.input.click(*field.centre())
        wait_until("the focus in the destination field", lambda: self.focused() == DEST, 10, state=self.describe)
        self.key("End", "shift+Home", "BackSpace")
        self.type(path)
        self.key("Tab")
        wait_until("the focus out of the destination field", lambda: self.focused() != DEST, 10,
                   state=self.describe)

    def screenshot(self, path):
        self.refresh()
        screenshot(self.s.display.name, path, self.window.client)

    def pixels(self):
        self.refresh()
        return screen_pixels(self.s.display.name, self.window.client)


def settle(session):
    """Ends every program of the prefix so that the wine server writes its
    registry files, then starts the server and the probe again. Returns the
    machine's and the user's hive (regfile.Hive)."""
    import regfile
    session.probe.close()
    session.wine.stop_server()
    machine = regfile.load(os.path.join(session.wine.prefix, "system.reg"))
    user = regfile.load(os.path.join(session.wine.prefix, "user.reg"))
    session.wine.server("-p")
    session.probe = Probe(session.wine, session.probe_exe)
    return machine, user
