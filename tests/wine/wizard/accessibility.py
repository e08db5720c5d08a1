"""The wizard as a screen reader reads it: the test-only accprobe.exe asks the
program's windows for their accessibility objects from another process
(AccessibleObjectFromWindow, AccessibleChildren) and hears its focus and
state-change events (SetWinEventHook), as NVDA or JAWS would. Input is real
(drive.py), apart from the one thing only a screen reader does: the default
action of a menu item.

Checked: the four menu items of page 1 (names, notes, states, places, default
actions) fresh and installed, in English and in Czech, highlighted by the keys
and by the pointer; the focus events of Down, End and Home and of the pages that
appear; hit test and moves between the items; the default action of Install,
which leads to page 2, and of a grey item, which does nothing; a default action
returns before its choice runs and is dropped while a message box holds the
window; the parts list's name and its nine items with their checked state and
installed part, after a toggle by key and by click too, with its state-change
events; the progress bar named by the status line; the painted texts of pages
5, 6 and 7; oleacc.dll loaded only once a client asks, from the system folder.

Wine's standard objects of the system's controls are stubs, so what is checked
is what the program itself answers. Czech runs take the language from the
stored setting: the program's accessibility texts do not depend on the
system's code page.
"""
import os
import select
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lib  # noqa: E402
from lib import PARTS, PROGRESS, STATUS, drive  # noqa: E402
from texts import TEXTS  # noqa: E402

# Roles and states as the system numbers them.
PUSHBUTTON, STATICTEXT, LISTITEM = 0x2B, 0x29, 0x22
UNAVAILABLE, SELECTED, FOCUSED, CHECKED, READONLY, HOTTRACKED = 0x1, 0x2, 0x4, 0x10, 0x40, 0x80
FOCUSABLE, SELECTABLE = 0x100000, 0x200000
NEXT, PREVIOUS = 5, 6
MEMBER_NOT_FOUND = "!80020003"  # a default action a grey item does not have
OBJID_CLIENT = -4

MENU = {
    "en": [("Install", "Installs the Tovan application"), ("Add/Remove", "Adds or removes installed parts"),
           ("Uninstall", "Uninstalls the Tovan application"), ("Quit", "Quits the installator")],
    "cs": [("Instalovat", "Nainstaluje aplikaci Vimo"), ("Přidat/odebrat", "Přidá nebo odebere nainstalované části"),
           ("Odinstalovat", "Odinstaluje aplikaci Vimo"), ("Konec", "Ukončí instalátor")],
}
PRESS = {"en": "Press", "cs": "Stisknout"}
LINES = {
    ("en", 5): ("The installation was successfully completed.", "We wish you many pleasure moments spend with Tovan."),
    ("en", 6): ("The uninstall was successfuly completed.", "We have pleasure of further cooperation at some time again."),
    ("en", 7): ("Do you really want to uninstall the Tovan application?",
                "You will start uninstalling by pressing the 'Finish' button."),
    ("cs", 6): ("Odinstalování bylo úspěšně dokončeno.", "Těšíme se zase někdy na další spolupráci."),
    ("cs", 7): ("Opravdu chcete aplikaci Vimo odinstalovat?", "Stiskem tlačítka 'Dokončit' zahájíte odinstalování."),
}
PARTS_NAME = {"en": "Parts", "cs": "Části"}
INSTALLED = {"en": ", installed", "cs": ", nainstalováno"}


class Reader:
    """accprobe.exe serve inside the prefix. Every answer is awaited for a
    bounded time: a call that the program does not answer (it is inside a
    message box that it opened from within the call) raises DriveError."""

    def __init__(self, suite):
        exe = os.path.join(lib.BUILD_DIR, "tests", "wine", "helpers", "accprobe.exe")
        self.process = subprocess.Popen(["wine", exe, "serve"], env=suite.s.wine.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.pending = b""
        self.heard = []

    def call(self, *words, timeout=20):
        self.process.stdin.write(("\t".join(str(w) for w in words) + "\n").encode("utf-8"))
        self.process.stdin.flush()
        end = time.monotonic() + timeout
        rows = []
        while True:
            while b"\n" not in self.pending:
                left = end - time.monotonic()
                if left <= 0 or not select.select([self.process.stdout], [], [], left)[0]:
                    raise drive.DriveError("accprobe gave no answer to %s within %d s" % (words[0], timeout))
                chunk = os.read(self.process.stdout.fileno(), 65536)
                if not chunk:
                    raise drive.DriveError("accprobe has ended")
                self.pending += chunk
            line, self.pending = self.pending.split(b"\n", 1)
            fields = [drive._unescape(f) for f in line.decode("utf-8", "replace").rstrip("\r").split("\t")]
            if fields[0] == "end":
                return int(fields[1]), rows
            rows.append(fields)

    def tree(self, hwnd):
        """(name, role, state, child count) of the object, its elements as
        dicts, and (name, role) of its children that are objects of their own."""
        rc, rows = self.call("tree", hwnd)
        if rc != 0 or not rows or rows[0][0] != "self":
            raise drive.DriveError("no accessibility object for window %s" % hwnd)
        own = rows[0][1:5]
        elements = [dict(id=int(r[1]), name=r[2], role=int(r[3]), state=int(r[4]),
                         place=tuple(int(v) for v in r[5:9]), description=r[9], action=r[10])
                    for r in rows if r[0] == "element"]
        objects = [tuple(r[1:3]) for r in rows if r[0] == "object"]
        return dict(name=own[0], count=int(own[3]), elements=elements, objects=objects)

    def ask(self, *words, timeout=20):
        rc, rows = self.call(*words, timeout=timeout)
        return rows[0][1] if rc == 0 and rows else None

    def modules(self, pid):
        """The lower-cased paths of the DLLs the process has loaded."""
        rc, rows = self.call("modules", pid)
        return [r[1].lower() for r in rows if r[0] == "module"] if rc == 0 else None

    def listen(self, pid):
        self.call("events")
        self.heard = []
        if self.call("listen", pid)[0] != 0:
            raise drive.DriveError("cannot hear the program's events")

    def wait_event(self, kind, hwnd, child, timeout=5):
        """The first event of the kind for the object's child heard since the
        last one taken, as dict; None when none comes in time. Events before it
        are dropped."""
        def poll():
            self.heard += [dict(kind=r[1], hwnd=int(r[2]), object=int(r[3]), child=int(r[4]), name=r[5],
                                state=int(r[6]) if r[6].isdigit() else None)
                           for r in self.call("events")[1] if r[0] == "event"]
            for i, e in enumerate(self.heard):
                if (e["kind"], e["hwnd"], e["object"], e["child"]) == (kind, hwnd, OBJID_CLIENT, child):
                    del self.heard[:i + 1]
                    return e
            return None
        return drive.wait_quietly(poll, timeout)


def reader(suite):
    if not hasattr(suite, "reader"):
        suite.reader = Reader(suite)
    return suite.reader


def check_menu(suite, w, lang, states, what):
    """The four items of page 1: name, note, role, state, place, default action."""
    c = suite.checks
    tree = reader(suite).tree(w.hwnd)
    ox, oy = w.window.client[:2]
    want = [dict(id=k + 1, name=MENU[lang][k][0], role=PUSHBUTTON, state=states[k],
                 place=(ox, oy + 176 + 50 * k, 608, 50), description=MENU[lang][k][1],
                 action="" if states[k] & UNAVAILABLE else PRESS[lang]) for k in range(4)]
    c.equal(what + ": the client area's four items", tree["elements"], want)
    c.equal(what + ": no other children", (tree["count"], tree["objects"]), (4, []))


def check_event(suite, what, kind, hwnd, child, name, state=None):
    e = reader(suite).wait_event(kind, hwnd, child)
    if not suite.checks(what + ": a %s event for child %d" % (kind, child), e is not None):
        return
    got = (e["name"], e["state"] & state if state else None)
    suite.checks.equal(what + ": the event's object is %r" % name, got, (name, state))


def check_lines(suite, w, lang, page):
    """The painted message and its note as static texts of the client area,
    before the page's own controls."""
    c = suite.checks
    tree = reader(suite).tree(w.hwnd)
    lines = [(e["id"], e["name"], e["role"], e["state"]) for e in tree["elements"]]
    message, note = LINES[(lang, page)]
    c.equal("page %d: the painted message and its note" % page, lines,
            [(1, message, STATICTEXT, READONLY), (2, note, STATICTEXT, READONLY)])
    controls = len([x for x in w.controls() if x.visible])
    c.equal("page %d: then the page's %d controls" % (page, controls), (tree["count"], len(tree["objects"])),
            (2 + controls, controls))


def check_parts(suite, w, lang, chosen, what, focused=None, installed=()):
    """The list's name and its nine items: names, checked when chosen,
    descriptions with the size and, for the installed ones, "installed"."""
    c = suite.checks
    tree = reader(suite).tree(w.control(PARTS).hwnd)
    c.equal(what + ": the list's name", tree["name"], PARTS_NAME[lang])
    got = [(e["id"], e["name"], e["role"], e["state"] & ~(SELECTED | FOCUSED), e["description"])
           for e in tree["elements"]]
    want = [(g + 1, TEXTS[lang]["groups"][g], LISTITEM, SELECTABLE | FOCUSABLE | (CHECKED if g in chosen else 0),
             lib.mb(lib.GROUP_MB[g]) + (INSTALLED[lang] if g in installed else "")) for g in range(9)]
    c.equal(what + ": the nine parts", got, want)
    if focused is not None:
        c.equal(what + ": the focused item", [e["id"] for e in tree["elements"] if e["state"] & FOCUSED],
                [focused])
    return tree


def fresh_english(suite):
    """Keys and default actions on the menu of a first installation, the parts
    list, the progress bar and the finished page."""
    c = suite.checks
    r = reader(suite)
    w = suite.start()
    w.wait_page(0)
    # The pointer rests above the menu's rows: until it first moves over a
    # window of the prefix, the program reads it at the screen's centre.
    w.point(100, 50)
    modules = r.modules(w.window.pid)
    c.equal("before any question the program has not loaded oleacc.dll (of %d modules, user32.dll among them)"
            % len(modules), [m for m in modules if m.endswith(("\\oleacc.dll", "\\user32.dll"))],
            ["c:\\windows\\system32\\user32.dll"])
    r.listen(w.window.pid)
    w.key("Return")
    w.wait_page(1)
    check_event(suite, "page 1 appears", "focus", w.hwnd, 0, TEXTS["en"]["title"])
    c.equal("page 1: the focus is on the client area itself", r.ask("focus", w.hwnd), "0")
    loaded = [m for m in r.modules(w.window.pid) if m.endswith("\\oleacc.dll")]
    c.equal("once asked, the program has loaded oleacc.dll from the system folder", loaded,
            ["c:\\windows\\system32\\oleacc.dll"])
    check_menu(suite, w, "en", [FOCUSABLE, FOCUSABLE | UNAVAILABLE, FOCUSABLE | UNAVAILABLE, FOCUSABLE],
               "fresh, no choice yet")
    for key, item in (("Down", 0), ("End", 3), ("Home", 0)):
        w.key(key)
        check_event(suite, key, "focus", w.hwnd, item + 1, MENU["en"][item][0], FOCUSED)
    check_menu(suite, w, "en", [FOCUSABLE | FOCUSED, FOCUSABLE | UNAVAILABLE, FOCUSABLE | UNAVAILABLE, FOCUSABLE],
               "after Home")
    c.equal("after Home: get_accFocus names Install", r.ask("focus", w.hwnd), "1")
    ox, oy = w.window.client[:2]
    c.equal("hit test on the Uninstall row", r.ask("hit", w.hwnd, ox + 300, oy + 310), "3")
    c.equal("hit test above the rows: the client area", r.ask("hit", w.hwnd, ox + 300, oy + 100), "0")
    c.equal("from Install the next item is Add/Remove", r.ask("navigate", w.hwnd, 1, NEXT), "2")
    c.equal("before Install there is none", r.ask("navigate", w.hwnd, 1, PREVIOUS), "none")
    c.equal("the default action of grey Add/Remove does nothing", r.ask("do", w.hwnd, 2), MEMBER_NOT_FOUND)
    suite.stays(w, 1, "the default action of grey Add/Remove")
    c.equal("the default action of Install returns at once", r.ask("do", w.hwnd, 1), "0")
    w.wait_page(2)
    c("the default action of Install: page 2", True)
    w.key("Left", "Return")  # Back, left of Start
    w.wait_page(1)
    check_event(suite, "back on page 1: the key choice", "focus", w.hwnd, 1, MENU["en"][0][0], FOCUSED)
    w.key("Return")
    w.wait_page(2)

    check_parts(suite, w, "en", set(range(9)), "page 2")
    w.key("Down", "space")  # into the list (its first item), toggled
    check_event(suite, "Space on the list", "state", w.control(PARTS).hwnd, 1, TEXTS["en"]["groups"][0])
    check_parts(suite, w, "en", set(range(1, 9)), "after Space", focused=1)
    item = w.parts()[3]
    suite.s.input.click(*item.centre())
    check_event(suite, "a click on the fourth part", "state", w.control(PARTS).hwnd, 4, TEXTS["en"]["groups"][3])
    check_parts(suite, w, "en", {1, 2, 4, 5, 6, 7, 8}, "after the click")

    w.press(lib.START)
    w.wait_page(3)
    status = w.control(STATUS).text
    c.equal("page 3: the progress bar is named by the status line",
            reader(suite).tree(w.control(PROGRESS).hwnd)["name"], status)
    w.wait_page(5, timeout=120)
    check_event(suite, "page 5 appears", "focus", w.control(lib.QUIT).hwnd, 0, TEXTS["en"]["quit"])
    check_lines(suite, w, "en", 5)


def installed_czech(suite):
    """The installed product in Czech with the pointer on the second row; the
    uninstall question and the page after it."""
    c = suite.checks
    r = reader(suite)
    suite.set_registry(installed={0, 2}, setup_lang="cs")
    suite.park(300, 240)
    w = suite.start()
    w.wait_page(1)
    r.listen(w.window.pid)
    check_menu(suite, w, "cs", [FOCUSABLE | UNAVAILABLE, FOCUSABLE | HOTTRACKED, FOCUSABLE, FOCUSABLE],
               "installed, Czech, the pointer on Add/Remove")
    w.key("End", "Up")
    check_event(suite, "End, Up", "focus", w.hwnd, 3, MENU["cs"][2][0], FOCUSED)
    check_menu(suite, w, "cs", [FOCUSABLE | UNAVAILABLE, FOCUSABLE, FOCUSABLE | FOCUSED, FOCUSABLE],
               "installed, Czech, Uninstall chosen by the keys")
    w.key("Return")
    w.wait_page(7)
    check_event(suite, "page 7 appears", "focus", w.control(lib.START).hwnd, 0, "Start")
    check_lines(suite, w, "cs", 7)
    w.key("Return")
    w.wait_page(6, timeout=60)
    check_lines(suite, w, "cs", 6)


def fresh_czech(suite):
    """A first installation in Czech: the grey items chosen by the keys."""
    r = reader(suite)
    suite.set_registry(setup_lang="cs")
    suite.park_outside()
    w = suite.start()
    w.wait_page(0)
    r.listen(w.window.pid)
    w.key("Return")  # the Czech button has the focus
    w.wait_page(1)
    w.key("Down", "Down")
    check_event(suite, "Down, Down", "focus", w.hwnd, 2, MENU["cs"][1][0], FOCUSED)
    check_menu(suite, w, "cs", [FOCUSABLE, FOCUSABLE | UNAVAILABLE | FOCUSED, FOCUSABLE | UNAVAILABLE, FOCUSABLE],
               "fresh, Czech, grey Add/Remove chosen by the keys")


def installed_english(suite):
    """The installed product in English: a default action while the package
    cannot be read, Add/Remove and Uninstall by their default actions, the
    installed part in the list, the question and the page after it."""
    c = suite.checks
    r = reader(suite)
    suite.set_registry(installed={1})
    suite.park_outside()
    w = suite.start()
    w.wait_page(1)
    check_menu(suite, w, "en", [FOCUSABLE | UNAVAILABLE, FOCUSABLE, FOCUSABLE, FOCUSABLE], "installed, English")
    # A choice runs from the message loop, never inside the client's call: with
    # the setup file away, Add/Remove's default action returns while the
    # read-error box of its choice is up, and one made meanwhile is dropped, as
    # Enter cannot reach the menu then either.
    away = suite.setup_unix + ".away"
    os.rename(suite.setup_unix, away)
    try:
        c.equal("the default action of Add/Remove returns at once", r.ask("do", w.hwnd, 2, timeout=5), "0")
        box = w.wait_box(20, "the read-error box")
        c.equal("its choice shows the read-error box", box.caption, TEXTS["en"]["read_caption"])
        c.equal("a default action while the box is up returns at once", r.ask("do", w.hwnd, 2, timeout=5), "0")
        time.sleep(0.5)
        c.equal("no second box", len(suite.s.boxes(w.hwnd)), 1)
        box.press(drive.IDCANCEL)
        w.wait_no_box(20)
    finally:
        os.rename(away, suite.setup_unix)
    drive.wait_quietly(lambda: w.page() == 1, 10)  # where the box was, once the window has repainted
    suite.stays(w, 1, "Cancel: the choice made while the box was up")
    c.equal("the default action of Add/Remove", r.ask("do", w.hwnd, 2), "0")
    w.wait_page(2)
    check_parts(suite, w, "en", {1}, "change mode", installed={1})
    w.press(lib.BACK)
    w.wait_page(1)
    c.equal("the default action of Uninstall", r.ask("do", w.hwnd, 3), "0")
    w.wait_page(7)
    check_lines(suite, w, "en", 7)
    w.key("Return")
    w.wait_page(6, timeout=60)
    check_lines(suite, w, "en", 6)


if __name__ == "__main__":
    lib.run("en", [fresh_english, installed_czech, fresh_czech, installed_english])
