"""End-to-end scenarios of a setup program under Wine (run by scripts/wine-e2e).

Each scenario starts from a fresh prefix, drives the program by real input
(drive.py) as a user would, and checks the result from outside against the
package's own lists (pkgtool list --json) and a tree unpacked by pkgtool
extract: every file's bytes, checksum and time stamp, the registry, the
settings file, the four shortcuts, the uninstaller, and what is left after
uninstalling. One line per check; the first failure ends the run with exit
code 1 and names the check.
"""
import argparse
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drive  # noqa: E402
import lnkfile  # noqa: E402
import peinfo  # noqa: E402
import pictures  # noqa: E402
import regfile  # noqa: E402
import texts  # noqa: E402
from drive import (BACK, BROWSE, CANCEL, CZECH, DEST, ENGLISH, FILE_LINE, HEADING, IDCANCEL, IDNO, IDOK,  # noqa: E402
                   IDRETRY, IDYES, MENU_CHANGE, MENU_INSTALL, MENU_UNINSTALL, QUIT, REQUIRED, START, STATUS,
                   DriveError)

SCENARIOS = ["install", "change", "uninstall-menu", "uninstall-self", "keep-user-files", "break", "damaged",
             "read-error", "second-instance"]

PRODUCT_KEY = r"Software\Halvick Software\Tovan"
VERSION_KEY = PRODUCT_KEY + r"\2.50"
UNINSTALL_LIST = r"Software\Microsoft\Windows\CurrentVersion\Uninstall"
UNINSTALL_ENTRY = UNINSTALL_LIST + r"\Tovan2.50"
SHELL_FOLDERS = r"Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders"
SETUP_PATH = r"C:\Setup\Setup.exe"


class CheckFailed(Exception):
    pass


def check(what, ok, detail=""):
    if not ok:
        raise CheckFailed(what + (": " + detail if detail else ""))
    print("ok: " + what, flush=True)


def step(text):
    print("== " + text, flush=True)


def checksum(data):
    """The package checksum: add each byte, then rotate the 32-bit sum left by one."""
    s = 0
    for b in data:
        s = (s + b) & 0xFFFFFFFF
        s = ((s << 1) | (s >> 31)) & 0xFFFFFFFF
    return s


def prefix_of(folder):
    return folder if folder.endswith("\\") else folder + "\\"


# ---------------------------------------------------------------- the package

class Package:
    """What pkgtool reads from the setup program, and its files unpacked once."""

    def __init__(self, pkgtool, setup, work):
        self.pkgtool, self.setup = pkgtool, setup
        out = subprocess.run([pkgtool, "list", setup, "--json"], capture_output=True, text=True, timeout=600)
        if out.returncode != 0:
            raise CheckFailed("pkgtool list refuses %s: %s" % (setup, out.stderr.strip()))
        self.info = json.loads(out.stdout)
        self.location = self.info["location"]
        self.groups = self.info["groups"]
        self.tree = os.path.join(work, "extracted")
        self.work = work

    def extract(self):
        if not os.path.isdir(self.tree):
            out = subprocess.run([self.pkgtool, "extract", self.setup, self.tree], capture_output=True, text=True,
                                 timeout=3600)
            if out.returncode != 0:
                raise CheckFailed("pkgtool extract: " + out.stderr.strip())
        return self.tree

    def files(self, groups):
        """(group, name, size, checksum) in extraction order."""
        return [(g["group"], f["name"], f["size"], f["checksum"]) for g in self.groups if g["group"] in groups
                for f in g["files"]]

    def extracted(self, name):
        return os.path.join(self.extract(), *name.split("\\"))

    def bytes_of(self, groups):
        return sum(size for _, _, size, _ in self.files(groups))


# ---------------------------------------------------------------- a scenario run

class Run:
    def __init__(self, args, session, package):
        self.a, self.s, self.p = args, session, package
        self.t = texts.TEXTS[args.lang]
        self.wine = session.wine
        self.cp = "cp1250" if args.lang == "cs" else "cp1252"
        self.shot = 0
        machine = regfile.load(os.path.join(self.wine.prefix, "system.reg"))
        program_files = machine.value(r"Software\Microsoft\Windows\CurrentVersion", "ProgramFilesDir")
        base = (program_files[1].strip() if program_files else "") or "C:\\Program Files\\"
        self.default_dest = prefix_of(base) + "Tovan"
        # The uninstall entry is written only where the system keeps a list of them.
        self.uninstall_list = machine.exists(UNINSTALL_LIST)
        self.dest = args.dest or self.default_dest
        self.setup_unix = self.wine.copy_in(args.setup, SETUP_PATH)

    # ---- helpers

    def native(self, name):
        return texts.native(name, self.a.lang)

    def unix(self, windows_path):
        return self.wine.unix_path(windows_path)

    def windows_path(self, unix_path):
        return "C:\\" + os.path.relpath(unix_path, self.unix("C:\\")).replace("/", "\\")

    def screenshot(self, wizard, name):
        if self.a.screens:
            os.makedirs(self.a.screens, exist_ok=True)
            path = os.path.join(self.a.screens, "%s-%s.png" % (self.a.lang, name))
            wizard.screenshot(path)
            print("screenshot: " + path, flush=True)

    def start_run(self, app, w, page, halfway):
        """Start on page 2 or 7. With screenshots wanted, the program takes Start
        while the harness watches and is paused for a screenshot of the run's page
        (3 or 4) once halfway() holds, i.e. with the run half done."""
        if not self.a.screens:
            w.press(START, keys=self.a.keys)
            return
        self.start_paused(app, w)
        drive.wait_quietly(lambda: halfway() or not app.running(), 60, interval=0.001)
        app.pause()
        try:
            if w.page() == page:
                self.screenshot(w, "page%d" % page)
            else:
                print("no screenshot of page %d: it passed too quickly" % page, flush=True)
        finally:
            app.resume()

    def middle_file(self, groups, by_bytes):
        """The path of the file in the middle of the groups' files in list order,
        counted by bytes (as the install run's progress) or by files (as the
        uninstall run's)."""
        files = self.p.files(groups)
        if not files:
            return None
        index, done = len(files) // 2, 0
        if by_bytes:
            for index, (_, _, size, _) in enumerate(files):
                done += size
                if 2 * done >= self.p.bytes_of(groups):
                    break
        return self.unix(prefix_of(self.dest) + self.native(files[index][1]))

    def start(self, windows_path=SETUP_PATH, cwd=None):
        app = self.s.start(windows_path, cwd)
        return app, drive.Wizard(self.s, app)

    def language(self, w):
        w.wait_page(0)
        self.screenshot(w, "page0")
        w.press(CZECH if self.a.lang == "cs" else ENGLISH, keys=self.a.keys)
        w.wait_page(1)
        self.screenshot(w, "page1")

    def quit(self, app, w):
        w.press(QUIT, keys=self.a.keys)
        rc = app.wait_exit(60)
        check("the program ends with exit code 0 after Quit", rc == 0, "exit code %s" % rc)

    def install_timeout(self, groups):
        return 120 + self.p.bytes_of(groups) / 2e6

    def check_required(self, w, selected, installed):
        """The required space: the selected groups' whole MB less the installed ones',
        shown as 0 when that is negative."""
        mb = {g["group"]: (g["sizeKB"] + 1023) // 1024 for g in self.p.groups}
        want = "%d MB" % max(0, sum(mb[g] for g in selected) - sum(mb[g] for g in installed))
        values = sorted((c for c in w.controls() if c.id == REQUIRED), key=lambda c: c.rect[0])
        got = values[-1].text if values else None
        check("required free space %s" % want, got == want, repr(got))

    def selection_page(self, w, fresh):
        w.wait_page(2)
        heading = w.control(HEADING)
        want = self.t["heading_fresh" if fresh else "heading_change"]
        check("page 2 heading (%s)" % ("fresh install" if fresh else "change"), heading and heading.text == want,
              repr(heading and heading.text))
        browse = w.control(BROWSE)
        check("Browse %s" % ("enabled" if fresh else "disabled"), browse and browse.enabled == fresh)
        sizes = ["%d MB" % ((g["sizeKB"] + 1023) // 1024) for g in self.p.groups]
        shown = [i.size_text for i in w.parts()]
        check("the parts list shows each group's size in whole MB", shown == sizes, "%r, want %r" % (shown, sizes))

    def fresh_install(self, groups, setup=SETUP_PATH, finish=True):
        """Pages 0, 1, 2, 3 and 5 of a first installation; when finish is false it
        returns (app, wizard) on page 2, ready for Start."""
        step("install groups %s into %s" % (",".join(map(str, sorted(groups))), self.dest))
        app, w = self.start(setup)
        self.language(w)
        if self.a.screens and not self.a.keys:
            w.point_menu(MENU_INSTALL)
            self.screenshot(w, "page1-install")
        w.menu(MENU_INSTALL, keys=self.a.keys)
        self.selection_page(w, True)
        field = w.control(DEST)
        check("the destination field shows the default folder", field.text == self.default_dest, repr(field.text))
        w.select_groups(groups, keys=self.a.keys)
        self.check_required(w, groups, ())
        if self.a.dest:
            w.set_destination(self.dest, keys=self.a.keys)
            field = w.control(DEST)
            check("the destination field shows the typed folder", field.text == self.dest, repr(field.text))
        check("Start is enabled", w.control(START).enabled)
        self.screenshot(w, "page2")
        if not finish:
            return app, w
        middle = self.middle_file(groups, True)
        started = time.monotonic()
        self.start_run(app, w, 3, lambda: middle and os.path.exists(middle))
        page = w.wait_page((5, 6), self.install_timeout(groups))
        seconds = time.monotonic() - started
        self.screenshot(w, "page5")
        check("page 5 after the install run", page == 5, "page %s" % page)
        print("time: install run %.1f s (%d files, %d bytes; Start to page 5)" %
              (seconds, len(self.p.files(groups)), self.p.bytes_of(groups)), flush=True)
        self.quit(app, w)
        return None, None

    def menu_run(self, item):
        """Starts the installer of an installed product: page 1 and a menu item."""
        app, w = self.start()
        page = w.wait_page((0, 1))
        shown, menu = w.picture() if page == 1 else None, "%s-installed-menu" % self.a.lang
        check("installed product: the program starts on the menu page (%s)" % menu, shown == menu,
              "page %s, picture %s" % (page, shown))
        w.menu(item, keys=self.a.keys)
        return app, w

    # ---- what an installation leaves

    def check_files(self, groups, absent_groups=()):
        """Every file of the groups: bytes, checksum and time stamp as listed."""
        dest = prefix_of(self.dest)
        for g in sorted(groups):
            files = self.p.files({g})
            for _, name, size, listed in files:
                path = self.unix(dest + self.native(name))
                if not os.path.isfile(path):
                    raise CheckFailed("group %d: %s is missing" % (g, name))
                data = open(path, "rb").read()
                ref = self.p.extracted(name)
                if len(data) != size or checksum(data) != listed or data != open(ref, "rb").read():
                    raise CheckFailed("group %d: %s differs from the package (%d bytes, checksum %08X, listed %d, "
                                      "%08X)" % (g, name, len(data), checksum(data), size, listed))
                if os.stat(path).st_mtime_ns // 100 != os.stat(ref).st_mtime_ns // 100:
                    raise CheckFailed("group %d: %s is not stamped with the build time %s" %
                                      (g, name, self.p.info["header"]["buildTime"]))
            check("group %d: %d files, their bytes, checksums and build time %s" %
                  (g, len(files), self.p.info["header"]["buildTime"]), True)
        for g in sorted(absent_groups):
            present = [n for _, n, _, _ in self.p.files({g}) if os.path.exists(self.unix(dest + self.native(n)))]
            check("group %d: not installed, none of its files present" % g, not present, ", ".join(present[:3]))

    def expected_uninstaller(self):
        loc = self.p.location
        data = bytearray(open(self.a.setup, "rb").read())
        n = (loc["streamsOffset"] + 511) & ~511
        image = data[:n]
        base = loc["packageOffset"]
        struct.pack_into("<I", image, loc["rawSizeFieldPos"], (n - base + 511) & ~511)
        struct.pack_into("<I", image, loc["imageSizeFieldPos"], (n - base + loc["packageVirtualAddress"] + 8191) & ~8191)
        struct.pack_into("<I", image, loc["virtualSizeFieldPos"], n - base)
        struct.pack_into("<H", image, loc["subsystemFieldPos"], 2)
        return bytes(image)

    def check_uninstaller(self):
        path = self.unix(prefix_of(self.dest) + "Uninstal.exe")
        check("Uninstal.exe exists", os.path.isfile(path))
        got, want = open(path, "rb").read(), self.expected_uninstaller()
        check("Uninstal.exe is %d bytes: the setup program up to the lists, rounded up to 512" % len(want),
              len(got) == len(want), "%d bytes" % len(got))
        diff = [i for i in range(len(want)) if got[i] != want[i]]
        # A signed setup program: the certificate table entry (security directory)
        # may be cleared in the copy, whose end it lies beyond; the checksum may be 0.
        pe = struct.unpack_from("<I", want, 60)[0]
        allowed = set(range(pe + 24 + 128, pe + 24 + 136)) | set(range(pe + 24 + 64, pe + 24 + 68))
        strange = [i for i in diff if i not in allowed or got[i] != 0]
        check("Uninstal.exe equals the setup program's first bytes with its four size fields patched", not strange,
              "first difference at byte %d" % (strange[0] if strange else 0))
        setup_security = struct.unpack_from("<II", want, pe + 24 + 128)
        if setup_security[0]:
            # A signed setup program: its certificate table lies behind the
            # streams, outside the copy; an entry naming it would point past the end.
            offset, size = struct.unpack_from("<II", got, pe + 24 + 128)
            check("Uninstal.exe of a signed setup program names no certificate table past its end",
                  (offset, size) == (0, 0) or offset + size <= len(got), "entry %d, %d bytes" % (offset, size))
        out = subprocess.run([self.p.pkgtool, "list", path, "--json"], capture_output=True, text=True, timeout=120)
        check("pkgtool reads Uninstal.exe", out.returncode == 0, out.stderr.strip())
        info = json.loads(out.stdout)
        check("Uninstal.exe holds the same package checksum and lists",
              info["header"] == self.p.info["header"] and info["location"]["streamsOffset"] ==
              self.p.location["streamsOffset"] and [g["files"] for g in info["groups"]] ==
              [g["files"] for g in self.p.groups])
        stamp = os.stat(self.p.extracted(self.p.files(range(9))[0][1])).st_mtime_ns if self.p.files(range(9)) else None
        if stamp is not None:
            check("Uninstal.exe is stamped with the build time", os.stat(path).st_mtime_ns // 100 == stamp // 100)
        return got

    def shell_folder(self, user, name):
        value = user.value(SHELL_FOLDERS, name)
        return value[1].strip() if value and value[0] == 1 else ""

    def record_paths(self, user):
        personal = self.shell_folder(user, "Personal") or self.t["documents"]
        user_folder = prefix_of(personal) + "Tovan"
        menu = prefix_of(self.shell_folder(user, "Programs")) + "%s 2.50" % self.t["product"]
        desktop = self.shell_folder(user, "Desktop")
        return user_folder, menu, desktop

    def shortcuts(self, user):
        """(path, target, description, working folder) of the four shortcuts."""
        user_folder, menu, desktop = self.record_paths(user)
        p, t = self.t["product"], self.t
        exe = prefix_of(self.dest) + "Tovan.exe"
        return [
            (prefix_of(desktop) + p + ".lnk", exe, p, user_folder),
            (menu + "\\" + p + ".lnk", exe, p, user_folder),
            (menu + "\\" + t["library"] + ".lnk", exe, t["library"], self.dest),
            (menu + "\\" + t["uninstall"] + ".lnk", prefix_of(self.dest) + "Uninstal.exe", t["uninstall"], self.dest),
        ]

    def check_value(self, hive, key, name, want, kind=regfile.REG_SZ):
        got = hive.value(key, name)
        check("registry %s\\%s = %r (%s)" % (key.rsplit("\\", 1)[-1], name, want,
                                              "REG_SZ" if kind == regfile.REG_SZ else "REG_DWORD"),
              got == (kind, want), repr(got))

    def estimated_size(self, groups):
        """What Apps & features shows: KB of the groups as the parts list counts them."""
        return sum(g["sizeKB"] for g in self.p.groups if g["group"] in groups)

    def check_uninstall_entry(self, machine, groups):
        uninstaller = prefix_of(self.dest) + "Uninstal.exe"
        self.check_value(machine, UNINSTALL_ENTRY, "DisplayName", "%s 2.50" % self.t["product"])
        self.check_value(machine, UNINSTALL_ENTRY, "UninstallString", '"%s"' % uninstaller)
        self.check_value(machine, UNINSTALL_ENTRY, "QuietUninstallString", '"%s" /S' % uninstaller)
        self.check_value(machine, UNINSTALL_ENTRY, "DisplayVersion", "2.50")
        self.check_value(machine, UNINSTALL_ENTRY, "Publisher", "Halvick Software")
        self.check_value(machine, UNINSTALL_ENTRY, "DisplayIcon", uninstaller + ",0")
        self.check_value(machine, UNINSTALL_ENTRY, "InstallLocation", self.dest)
        self.check_value(machine, UNINSTALL_ENTRY, "EstimatedSize", self.estimated_size(groups), regfile.REG_DWORD)
        self.check_value(machine, UNINSTALL_ENTRY, "NoModify", 1, regfile.REG_DWORD)
        self.check_value(machine, UNINSTALL_ENTRY, "NoRepair", 1, regfile.REG_DWORD)
        entry = machine.key(UNINSTALL_ENTRY)
        check("nothing else in the uninstall entry", len(entry) == 10, repr(sorted(entry)))

    def check_record(self, machine, user, groups):
        t = self.t
        self.check_value(machine, PRODUCT_KEY, "LastPath", self.dest)
        self.check_value(machine, PRODUCT_KEY, "SetupLang", t["lang_value"])
        self.check_value(machine, VERSION_KEY, "Path", self.dest)
        self.check_value(machine, VERSION_KEY, "SetupLang", t["lang_value"])
        for g in range(9):
            self.check_value(machine, VERSION_KEY, "Group%d" % g, "1" if g in groups else "0")
        user_folder, menu, desktop = self.record_paths(user)
        self.check_value(machine, VERSION_KEY, "User", user_folder)
        self.check_value(machine, VERSION_KEY, "Menu", menu)
        self.check_value(machine, VERSION_KEY, "Desktop", desktop)
        if self.uninstall_list:
            self.check_uninstall_entry(machine, groups)
        settings = self.unix(user_folder + "\\Tovan.ini")
        want = b'[Global]\r\nLanguage="%s"\r\nLangPrev="%s"\r\n' % tuple(w.encode() for w in t["words"])
        check("settings file %s\\Tovan.ini (48 bytes)" % user_folder,
              os.path.isfile(settings) and open(settings, "rb").read() == want,
              repr(open(settings, "rb").read()) if os.path.isfile(settings) else "missing")
        for path, target, description, workdir in self.shortcuts(user):
            unix = self.unix(path)
            check("shortcut %s exists" % path, os.path.isfile(unix))
            link = lnkfile.load(unix, self.cp)
            got = (link.target, link.description, link.workdir, link.arguments, link.icon, link.hotkey, link.show)
            check("shortcut %s: target, description, working folder; no arguments, icon or hot key" %
                  path.rsplit("\\", 1)[1], got == (target, description, workdir, "", "", 0, 1), repr(got))

    def check_nothing_else(self, groups, extra=("Uninstal.exe",)):
        root = self.unix(self.dest)
        wanted = {self.native(n).lower() for _, n, _, _ in self.p.files(groups)} | {e.lower() for e in extra}
        found = []
        for folder, _, files in os.walk(root):
            for f in files:
                found.append(os.path.relpath(os.path.join(folder, f), root).replace("/", "\\"))
        stray = [f for f in found if f.lower() not in wanted]
        check("nothing else in %s" % self.dest, not stray, ", ".join(stray[:5]))

    def check_installed(self, groups):
        self.check_files(groups, set(range(9)) - set(groups))
        self.check_nothing_else(groups)
        uninstaller = self.check_uninstaller()
        machine, user = drive.settle(self.s)
        self.check_record(machine, user, groups)
        return machine, user, uninstaller

    # ---- what an uninstallation leaves

    def temp_files(self):
        r"""~TEMP files in every folder that Wine may give as the temporary folder
        (the user's TEMP is C:\users\NAME\Temp in Wine 8, AppData\Local\Temp elsewhere)."""
        found = []
        users = self.unix(r"C:\users")
        tops = [os.path.join(users, u, *sub) for u in os.listdir(users) for sub in (("Temp",), ("AppData", "Local", "Temp"))]
        for top in tops + [self.unix(r"C:\windows\temp")]:
            if os.path.isdir(top):
                found += [os.path.join(top, f) for f in os.listdir(top) if f.upper().startswith("~TEMP")]
        return found

    def cleanup_image(self):
        """The cleanup program the setup program carries (resource "EXE" 582),
        patched as the uninstall run patches it."""
        data = open(self.a.setup, "rb").read()
        carried = [d for name, d in peinfo.resources(data, "EXE") if name == 582]
        if not carried:
            raise CheckFailed("the setup program carries no cleanup program (resource EXE 582)")
        image = bytearray(carried[0])
        for marker, text in ((b"FILEFILE", prefix_of(self.dest) + "Uninstal.exe"), (b"PATHPATH", self.dest)):
            at = image.find(marker)
            raw = text.encode(self.cp) + b"\0"
            image[at:at + len(raw)] = raw
        return bytes(image)

    def check_uninstalled(self, machine, user, kept=()):
        product = machine.key(PRODUCT_KEY)
        check("the product key keeps only SetupLang",
              product is not None and product == {"SetupLang": (1, self.t["lang_value"])}, repr(product))
        check("the version key is gone", machine.key(VERSION_KEY) is None)
        check("the uninstall entry is gone", machine.key(UNINSTALL_ENTRY) is None)
        user_folder, menu, desktop = self.record_paths(user)
        for path, _, _, _ in self.shortcuts(user):
            check("shortcut %s is gone" % path, not os.path.exists(self.unix(path)))
        check("the menu folder %s is gone" % menu, not os.path.exists(self.unix(menu)))
        settings = self.unix(user_folder + "\\Tovan.ini")
        check("the user folder and its settings file stay", os.path.isfile(settings))
        if not kept:
            check("the destination folder %s is gone" % self.dest, not os.path.exists(self.unix(self.dest)))

    def uninstall_menu(self):
        app, w = self.menu_run(MENU_UNINSTALL)
        w.wait_page(7)
        self.screenshot(w, "page7")
        check("page 7 of the installer has Back", w.control(BACK) is not None)
        w.press(START, keys=self.a.keys)
        page = w.wait_page((5, 6), 120 + len(self.p.files(range(9))) / 100)
        self.screenshot(w, "page6")
        check("page 6 after the uninstall run", page == 6, "page %s" % page)
        self.quit(app, w)

    # ---- scenarios

    def install(self):
        self.fresh_install(self.a.groups)
        self.check_installed(self.a.groups)

    def change(self):
        before = set(self.a.groups)
        after = (before - set(self.a.remove)) | set(self.a.add)
        self.fresh_install(before)
        machine, user, uninstaller = self.check_installed(before)
        removed = before - after
        # One file of a removed group changed by the user: the removal leaves it.
        changed = next((n for _, n, s, _ in self.p.files(removed) if s > 0), None)
        if changed:
            with open(self.unix(prefix_of(self.dest) + self.native(changed)), "ab") as f:
                f.write(b"changed")
        dest = prefix_of(self.dest)
        kept = {n: stamp(self.unix(dest + self.native(n))) for _, n, _, _ in self.p.files(before & after)}
        user_folder = self.record_paths(user)[0]
        record_files = [self.unix(p) for p, _, _, _ in self.shortcuts(user)] + \
            [self.unix(user_folder + "\\Tovan.ini"), self.unix(dest + "Uninstal.exe")]
        record_stamps = {p: stamp(p) for p in record_files}
        step("change: remove %s, add %s" % (sorted(removed), sorted(after - before)))
        app, w = self.menu_run(MENU_CHANGE)
        self.selection_page(w, False)
        check("Start is disabled while the selection equals the installed groups", not w.control(START).enabled)
        self.check_required(w, before, before)
        w.select_groups(after, keys=self.a.keys)
        check("Start is enabled for a changed selection", w.control(START).enabled)
        self.check_required(w, after, before)
        # The change works where the product is installed: the field takes no typing.
        elsewhere = "C:\\Elsewhere" if self.dest.lower() != "c:\\elsewhere" else "C:\\Other"
        w.set_destination(elsewhere, keys=self.a.keys)
        field = w.control(DEST)
        check("the destination field shows the installed folder, whatever is typed", field and field.text == self.dest,
              repr(field and field.text))
        w.press(START, keys=self.a.keys)
        page = w.wait_page((5, 6), self.install_timeout(after - before))
        check("page 5 after the change", page == 5, "page %s" % page)
        self.quit(app, w)
        check("nothing is written where the field was typed into", not os.path.exists(self.unix(elsewhere)))
        gone = [n for _, n, _, _ in self.p.files(removed) if n != changed and os.path.exists(self.unix(dest + self.native(n)))]
        check("removed groups %s: their unchanged files are gone" % sorted(removed), not gone, ", ".join(gone[:3]))
        if changed:
            check("a changed file of a removed group stays (%s)" % changed, os.path.isfile(self.unix(dest + self.native(changed))))
        empty = [d for d, subs, files in os.walk(self.unix(self.dest)) if not subs and not files]
        check("no emptied folder is left", not empty, ", ".join(empty[:3]))
        self.check_files(after - before)
        # A file written again would carry the same bytes and build time: its change
        # time tells.
        touched = [n for n, st in kept.items() if stamp(self.unix(dest + self.native(n))) != st]
        check("files of the kept groups are untouched", not touched, ", ".join(touched[:3]))
        check("Uninstal.exe is untouched", open(self.unix(dest + "Uninstal.exe"), "rb").read() == uninstaller)
        touched = [p for p, st in record_stamps.items() if stamp(p) != st]
        check("the shortcuts, the settings file and Uninstal.exe are untouched", not touched, ", ".join(touched))
        machine2, _ = drive.settle(self.s)
        for g in range(9):
            self.check_value(machine2, VERSION_KEY, "Group%d" % g, "1" if g in after else "0")
        check("nothing changes in %s" % PRODUCT_KEY, machine2.key(PRODUCT_KEY) == machine.key(PRODUCT_KEY))
        if self.uninstall_list:
            self.check_value(machine2, UNINSTALL_ENTRY, "EstimatedSize", self.estimated_size(after), regfile.REG_DWORD)
            old = {k: v for k, v in machine.key(UNINSTALL_ENTRY).items() if k != "EstimatedSize"}
            new = {k: v for k, v in (machine2.key(UNINSTALL_ENTRY) or {}).items() if k != "EstimatedSize"}
            check("nothing else changes in the uninstall entry", old == new, "%r -> %r" % (old, new))
        old = {k: v for k, v in (machine.key(VERSION_KEY) or {}).items() if not k.startswith("Group")}
        new = {k: v for k, v in (machine2.key(VERSION_KEY) or {}).items() if not k.startswith("Group")}
        check("nothing else changes in the version key", old == new, "%r -> %r" % (old, new))

    def uninstall_menu_scenario(self):
        self.fresh_install(self.a.groups)
        self.check_installed(self.a.groups)
        step("uninstall from the installer's menu")
        temp_before = set(self.temp_files())
        self.uninstall_menu()
        machine, user = drive.settle(self.s)
        self.check_uninstalled(machine, user)
        check("no cleanup program written (Uninstal.exe was deleted directly)",
              set(self.temp_files()) == temp_before, ", ".join(set(self.temp_files()) - temp_before))

    def uninstall_self(self):
        self.fresh_install(self.a.groups)
        self.check_installed(self.a.groups)
        uninstaller = prefix_of(self.dest) + "Uninstal.exe"
        step("uninstall by starting %s in the destination folder, as its shortcut does (held open, so that it "
             "cannot delete itself)" % uninstaller)
        holder = Holder(self, uninstaller)
        try:
            # The uninstaller's current folder is the destination folder; the
            # cleanup program must not inherit it, or the folder cannot be removed.
            app, w = self.start(uninstaller, cwd=self.unix(self.dest))
            w.wait_page(7)
            self.screenshot(w, "page7-uninstaller")
            check("page 7 of the uninstaller has no Back", w.control(BACK) is None)
            middle = self.middle_file(self.a.groups, False)
            started = time.monotonic()
            self.start_run(app, w, 4, lambda: middle and not os.path.exists(middle))
            page = w.wait_page((5, 6), 120 + len(self.p.files(range(9))) / 100)
            seconds = time.monotonic() - started
            self.screenshot(w, "page6")
            check("page 6 after the uninstall run", page == 6, "page %s" % page)
            print("time: uninstall run %.1f s (%d files; Start to page 6)" % (seconds, len(self.p.files(self.a.groups))),
                  flush=True)
            written = self.temp_files()
            check("the cleanup program is written to the temporary folder", len(written) == 1, repr(written))
            step("while page 6 is shown, another program of the user tries to change the waiting cleanup program, "
                 "which will run as administrator")
            attempts = self.s.probe.tamper(self.windows_path(written[0]))
            for attempt in ("open-for-writing", "rename", "delete"):
                check("%s of the waiting cleanup program is refused (sharing violation)" % attempt,
                      attempts.get(attempt) == "32", repr(attempts))
            self.quit(app, w)
            check("Uninstal.exe is still there while held", os.path.isfile(self.unix(uninstaller)))
            check("the cleanup program is the carried one with both paths patched",
                  open(written[0], "rb").read() == self.cleanup_image())
        finally:
            holder.release()
        step("the cleanup program deletes Uninstal.exe and the destination folder")
        start = time.monotonic()
        drive.wait_until("the destination folder to go", lambda: not os.path.exists(self.unix(self.dest)), 20)
        check("Uninstal.exe and %s are gone %.1f s after the release" % (self.dest, time.monotonic() - start), True)
        # It ends by having its own file deleted at the next restart.
        drive.wait_until("the cleanup program to end", lambda: not self.wine.running(os.path.basename(written[0])), 20)
        machine, user = drive.settle(self.s)
        self.check_uninstalled(machine, user)
        pending = machine.value(r"System\CurrentControlSet\Control\Session Manager", "PendingFileRenameOperations")
        names = pending[1] if pending and isinstance(pending[1], str) else ""
        check("the cleanup program has its own file deleted at the next restart",
              self.windows_path(written[0]).lower() in names.lower(), repr(pending))

    def keep_user_files(self):
        self.fresh_install(self.a.groups)
        self.check_installed(self.a.groups)
        dest = prefix_of(self.dest)
        files = self.p.files(self.a.groups)
        changed = next((n for _, n, s, _ in files if "\\" in n and s > 0), None) or files[0][1]
        with open(self.unix(dest + self.native(changed)), "r+b") as f:  # same size, new contents and time
            first = f.read(1)
            f.seek(0)
            f.write(bytes([(first[0] ^ 0xFF) if first else 0x41]))
        mine = self.unix(self.dest) + "/My Work/notes.txt"
        os.makedirs(os.path.dirname(mine))
        open(mine, "w").write("the user's own notes\n")
        # The application's own files in the destination go too: its settings and its
        # help index, read-only here; so does a read-only installed file.
        for name in ("Tovan.ini", "Tovan.gid"):
            open(self.unix(dest) + "/" + name, "w").write("[the application's]\n")
        read_only = next(n for _, n, _, _ in files if n != changed)
        for path in (self.unix(dest) + "/Tovan.gid", self.unix(dest + self.native(read_only))):
            os.chmod(path, 0o444)
        step("uninstall with a changed file (%s), a file of the user's own, Tovan.ini, a read-only Tovan.gid "
             "and a read-only installed file (%s)" % (changed, read_only))
        self.uninstall_menu()
        check("the changed file stays", os.path.isfile(self.unix(dest + self.native(changed))))
        check("the user's file and its folder stay", open(mine).read() == "the user's own notes\n")
        rest = [n for _, n, _, _ in files if n != changed and os.path.exists(self.unix(dest + self.native(n)))]
        check("every other installed file is gone", not rest, ", ".join(rest[:3]))
        for name in ("Uninstal.exe", "Tovan.ini", "Tovan.gid"):
            check("%s is gone" % name, not os.path.exists(self.unix(dest + name)))
        empty = [d for d, subs, fs in os.walk(self.unix(self.dest)) if not subs and not fs]
        check("no emptied folder is left", not empty, ", ".join(empty[:3]))
        machine, user = drive.settle(self.s)
        self.check_uninstalled(machine, user, kept=True)

    def extraction_order(self):
        return self.p.files(self.a.groups)

    def check_prefix(self, upto):
        """The files up to and including index upto of the extraction order are
        installed and sound; none after it."""
        order = self.extraction_order()
        dest = prefix_of(self.dest)
        for _, name, size, listed in order[:upto + 1]:
            path = self.unix(dest + self.native(name))
            ok = os.path.isfile(path) and checksum(open(path, "rb").read()) == listed
            if not ok:
                raise CheckFailed("%s, unpacked before the stop, is missing or damaged" % name)
        check("the %d files unpacked before the stop are kept, sound" % (upto + 1), True)
        later = [n for _, n, _, _ in order[upto + 1:] if os.path.exists(self.unix(dest + self.native(n)))]
        check("no file after the stop is there", not later, ", ".join(later[:3]))

    def check_no_record(self):
        machine, user = drive.settle(self.s)
        check("no installation record (no Path value, no uninstall entry)",
              machine.value(VERSION_KEY, "Path") is None and machine.key(UNINSTALL_ENTRY) is None)
        for path, _, _, _ in self.shortcuts(user):
            check("no shortcut %s" % path, not os.path.exists(self.unix(path)))

    def index_of_line(self, text):
        dest = prefix_of(self.dest)
        for i, (_, name, _, _) in enumerate(self.extraction_order()):
            if dest + self.native(name) == text:
                return i
        return None

    def pause_at_file(self, app, index, timeout):
        """Pauses the program as soon as the run has created file index of the
        extraction order (it shows on the file-name line before it is created);
        returns the bytes it has on disk then."""
        path = self.unix(prefix_of(self.dest) + self.native(self.extraction_order()[index][1]))
        drive.wait_until("the run to create " + path, lambda: os.path.exists(path) or not app.running(), timeout,
                         interval=0.001)
        app.pause()
        return os.path.getsize(path) if os.path.exists(path) else None

    def paused_input(self, app, give):
        """Gives input while the program is paused: it takes the input when it goes
        on, at the moment the harness starts watching, however slow the input tools."""
        app.pause()
        try:
            give()
        finally:
            app.resume()

    def start_paused(self, app, w):
        """Start (page 2 or 7), taken by the program at the moment the harness watches."""
        if self.a.keys:
            w.focus(START)
            self.paused_input(app, lambda: w.key("Return"))
        else:
            start = w.control(START)
            self.paused_input(app, lambda: self.s.input.click(*start.centre()))

    def cancel_paused(self, app, w):
        """Cancel, clicked (or with --keys Escape) while the program is paused (by
        pause_at_file)."""
        try:
            cancel = w.control(CANCEL)
            check("Cancel is there and enabled", cancel is not None and cancel.enabled)
            if self.a.keys:
                w.key("Escape")
            else:
                self.s.input.click(*cancel.centre())
        finally:
            app.resume()

    def break_scenario(self):
        order = self.extraction_order()
        big = max(range(len(order) - 2), key=lambda i: order[i][2]) if len(order) > 2 else None
        check("the package has a large file with two files after it", big is not None and order[big][2] >= 4 << 20,
              "largest %d bytes" % (order[big][2] if big is not None else 0))
        size = order[big][2]
        app, w = self.fresh_install(self.a.groups, finish=False)
        # The run is fast: the harness watches the files from the moment the program
        # takes Start and pauses it once the large file is begun, so that Cancel lands
        # while that file is being written on any machine.
        self.start_paused(app, w)
        written = self.pause_at_file(app, big, self.install_timeout(self.a.groups))
        try:
            check("page 3 while the run works", w.page() == 3, w.describe())
            status = w.control(STATUS)
            check("page 3 status line", status and status.text == self.t["status_install"],
                  repr(status and status.text))
            self.screenshot(w, "page3")
        except BaseException:
            app.resume()
            raise
        step("Cancel while %s (%d bytes) is being written" % (order[big][1], size))
        check("the large file is being written (%s of %d bytes on disk)" % (written, size),
              written is not None and written < size)
        self.cancel_paused(app, w)
        box = w.wait_box(120)
        want = self.t["break_text"].format(folder=self.dest)
        check("the break question: %r" % box.caption,
              box.caption == self.t["break_caption"] and box.text == want and set(box.buttons) == {IDYES, IDNO},
              repr(box))
        first = self.index_of_line(file_line(w))
        check("the question comes after the large file is complete", first == big,
              "after file %s, the large one is %d" % (first, big))
        self.check_prefix(first)
        self.paused_input(app, lambda: box.press(IDNO))
        self.pause_at_file(app, first + 1, 60)
        try:
            check("No: the run goes on with the next file, the focus on Cancel", w.focused() == CANCEL, w.describe())
        except BaseException:
            app.resume()
            raise
        self.cancel_paused(app, w)
        box = w.wait_box(120)
        check("the break question again", box.caption == self.t["break_caption"], repr(box))
        second = self.index_of_line(file_line(w))
        check("it comes after a later file", second is not None and second > first, "after file %s" % second)
        box.press(IDYES)
        w.wait_page(2, 30)
        check("Yes: back on page 2", True)
        self.check_prefix(second)
        check("Uninstal.exe is there (written before the first group)",
              os.path.isfile(self.unix(prefix_of(self.dest) + "Uninstal.exe")))
        self.quit(app, w)
        self.check_no_record()

    def damaged(self):
        bad = os.path.join(self.p.work, "damaged.exe")
        name = damage_stream(self.p, self.a.groups, bad)
        check("a stream byte flipped; pkgtool verify names %s first" % name, name is not None)
        shutil.copyfile(bad, self.setup_unix)
        order = self.extraction_order()
        index = [n for _, n, _, _ in order].index(name)
        app, w = self.fresh_install(self.a.groups, finish=False)
        w.press(START, keys=self.a.keys)
        box = w.wait_box(self.install_timeout(self.a.groups))
        path = prefix_of(self.dest) + self.native(name)
        check("the damaged box: %r" % box.caption,
              box.caption == self.t["damaged_caption"] and
              box.text == self.t["damaged_text"].format(path=path) and set(box.buttons) == {IDOK}, repr(box))
        box.press(IDOK)
        w.wait_page(2, 30)
        check("OK: back on page 2", True)
        check("the damaged file is deleted", not os.path.exists(self.unix(path)))
        if index:
            self.check_prefix(index - 1)
        self.quit(app, w)
        self.check_no_record()

    def read_error(self):
        app, w = self.start()
        self.language(w)
        away = self.setup_unix + ".away"
        step("the setup file made unreadable at the menu")
        os.rename(self.setup_unix, away)
        boxes = []

        def expect(name, answer):
            box = w.wait_box(30)
            want = self.t["read_text"].format(name=name)
            check("read-error box naming %s" % name,
                  box.caption == self.t["read_caption"] and box.text == want and
                  set(box.buttons) == {IDRETRY, IDCANCEL}, repr(box))
            boxes.append(box.window.hwnd)
            box.press(answer)
            w.wait_no_box(30)

        w.menu(MENU_INSTALL, keys=self.a.keys)
        expect("TOVAN250.EXE", IDRETRY)
        expect("SETUP.EXE", IDRETRY)
        expect("TOVAN250.EXE", IDCANCEL)
        # Cancel ends the asking: no box may follow. Nothing the program shows
        # marks that it has gone back to the menu rather than on to the next box,
        # so this half second is no wait for a state but the time a wrong box gets
        # to appear; it would stay up until answered, and the wait below, for the
        # menu with no box, then fails. Without the pause that wait could end
        # before such a box shows.
        time.sleep(0.5)
        # Where the box was, the menu shows again once the window has repainted.
        still = drive.wait_quietly(lambda: not self.s.boxes() and w.page() == 1, 10)
        check("Cancel: no further box, still on the menu page", still, w.describe())
        w.menu(MENU_INSTALL, keys=self.a.keys)
        expect("TOVAN250.EXE", IDRETRY)
        box = w.wait_box(30)
        check("then the box naming SETUP.EXE", "SETUP.EXE" in box.text, repr(box))
        os.rename(away, self.setup_unix)
        step("the setup file readable again; Retry")
        box.press(IDRETRY)
        self.selection_page(w, True)
        self.quit(app, w)

    def second_instance(self):
        app, w = self.start()
        w.wait_page(0)
        step("a second start while the first is running")
        second = self.s.start(SETUP_PATH)
        rc = second.wait_exit(30)
        check("the second start ends silently with exit code 0 (%.1f s)" % second.seconds(), rc == 0, "rc %s" % rc)
        windows = [x for x in self.s.probe.windows() if x.cls == drive.MAIN_CLASS]
        check("one setup window, no box", len(windows) == 1 and not self.s.boxes(), repr(self.s.probe.windows()))
        check("the first copy is still on page 0", w.page() == 0)
        self.quit(app, w)


def stamp(path):
    """What changes when a file is written again, even with the same bytes and time."""
    st = os.stat(path)
    return st.st_ino, st.st_size, st.st_mtime_ns, st.st_ctime_ns


def file_line(w):
    line = w.control(FILE_LINE)
    return line.text if line else None


class Holder:
    """Keeps a file open inside Wine (helpers/holdfile.exe) so it cannot be deleted."""

    def __init__(self, run, windows_path):
        self.run = run
        exe = os.path.join(run.s.build_dir, "tests", "wine", "helpers", "holdfile.exe")
        self.signal = r"C:\hold-signal"
        self.process = run.wine.start([exe, self.signal, windows_path])
        drive.wait_until("holdfile to hold " + windows_path,
                         lambda: os.path.exists(run.unix(r"C:\hold-signal.held")) or self.process.poll() is not None,
                         30)
        check("holdfile holds %s" % windows_path, self.process.poll() is None)

    def release(self):
        if self.process.poll() is None:
            open(self.run.unix("C:\\") + "/hold-signal.release", "w").close()
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()


def damage_stream(package, groups, out):
    """Writes a copy of the setup program with one stream byte flipped so that
    the decoder still runs and a file fails its checksum; returns the first
    damaged file in extraction order, or None. A damaged file with files before
    it is preferred, so that the scenario sees earlier files kept."""
    data = open(package.setup, "rb").read()
    names = [n for _, n, _, _ in package.files(groups)]
    fallback = None
    for g in package.groups:
        if g["group"] not in groups or g["streamLength"] < 64:
            continue
        for fraction in (0.5, 0.3, 0.7, 0.2, 0.8, 0.4, 0.6):
            pos = g["streamOffset"] + int(g["streamLength"] * fraction)
            copy = bytearray(data)
            copy[pos] ^= 0x20
            open(out, "wb").write(copy)
            res = subprocess.run([package.pkgtool, "verify", out, "--json"], capture_output=True, text=True, timeout=600)
            try:
                report = json.loads(res.stdout)
            except ValueError:
                continue
            group = report["groups"][g["group"]]
            if group["damaged"] and not group["error"] and group["damaged"][0] in names:
                if names.index(group["damaged"][0]) > 0:
                    return group["damaged"][0]
                if not fallback:
                    fallback = (bytes(copy), group["damaged"][0])
    if fallback:
        open(out, "wb").write(fallback[0])
        return fallback[1]
    return None


def main(argv=None):
    parser = argparse.ArgumentParser(prog="wine-e2e", description=__doc__.split("\n\n")[0])
    parser.add_argument("setup", help="the setup program (built by pkgtool)")
    parser.add_argument("scenario", choices=SCENARIOS)
    parser.add_argument("--lang", choices=["en", "cs"], default="en", help="the wizard's language (cs runs in a "
                        "Czech locale)")
    parser.add_argument("--groups", default="0,1,2,3,4,5,6,7,8", help="groups to install (default all)")
    parser.add_argument("--remove", default="1,2", help="change: groups to remove")
    parser.add_argument("--add", default="", help="change: groups to add")
    parser.add_argument("--dest", help="destination folder to type in (default: the one offered; / may stand "
                        "for \\)")
    parser.add_argument("--keys", action="store_true", help="use the keyboard alone instead of the mouse")
    parser.add_argument("--screens", help="folder for screenshots of the pages")
    parser.add_argument("--build-dir", default=os.environ.get("BUILD_DIR", os.path.join(drive.SOURCE_DIR, "build",
                                                                                         "windows")))
    parser.add_argument("--pkgtool", default=os.environ.get("PKGTOOL", os.path.join(drive.SOURCE_DIR, "build", "host",
                                                                                    "tools", "pkgtool")))
    a = parser.parse_args(argv)
    numbers = (lambda text: {int(x) for x in text.split(",") if x.strip()})
    a.groups, a.remove, a.add = numbers(a.groups), numbers(a.remove), numbers(a.add)
    if a.scenario == "change" and a.groups == set(range(9)) and not a.add:
        a.groups, a.add = {0, 1, 2, 3, 4}, {5, 6}
    a.setup = os.path.abspath(a.setup)
    a.dest = a.dest.replace("/", "\\") if a.dest else None
    work = tempfile.mkdtemp(prefix="wine-e2e.")
    started = time.monotonic()
    # The menu and the finished pages are told by their pictures: the host build's
    # composition of them, beside its pkgtool.
    refs = pictures.References(pictures.tool_beside(a.pkgtool))
    try:
        package = Package(a.pkgtool, a.setup, work)
        # English runs in C.UTF-8, which every machine has: Wine takes it for English with
        # code page 1252, and its UTF-8 codeset lets Wine store any file name (an English
        # locale that is not installed would leave Wine in ASCII, refusing accented names).
        with drive.Session(a.build_dir, locale="cs_CZ.UTF-8" if a.lang == "cs" else "C.UTF-8",
                           pictures=refs) as session:
            run = Run(a, session, package)
            {"install": run.install, "change": run.change, "uninstall-menu": run.uninstall_menu_scenario,
             "uninstall-self": run.uninstall_self, "keep-user-files": run.keep_user_files,
             "break": run.break_scenario, "damaged": run.damaged, "read-error": run.read_error,
             "second-instance": run.second_instance}[a.scenario]()
    except (CheckFailed, DriveError, pictures.PictureError) as e:
        print("FAIL: %s: %s" % (a.scenario, e), flush=True)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
        refs.drop()
    print("PASS: %s (%.0f s)" % (a.scenario, time.monotonic() - started), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
