"""Unattended runs of the setup program under Wine, as deployment tools start
them: switches on the command line, no X input, and the whole exit code read
from the system (helpers/winprobe.cpp, "run"; Wine's own exit status keeps only
its low byte). Each scenario checks the exit code, what the run leaves (files,
registry, shortcuts, the settings file, its log) with the checks of the e2e
harness (e2e.py), and that no window of the program and no box becomes visible
while it runs (the progress page of /PASSIVE aside).

    silent.py SCENARIO

on the wizard tests' package (WIZARD_PACKAGE; make_package.py): its 64 MB
incompressible file keeps an installation of group 5 running for seconds.
"""
import argparse
import os
import shutil
import signal
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import drive  # noqa: E402
import e2e  # noqa: E402
import lnkfile  # noqa: E402
import pictures  # noqa: E402
from e2e import CheckFailed, check, step  # noqa: E402

BUILD_DIR = os.environ.get("BUILD_DIR", os.path.join(drive.SOURCE_DIR, "build", "windows"))
PKGTOOL = os.environ.get("PKGTOOL", os.path.join(drive.SOURCE_DIR, "build", "host", "tools", "pkgtool"))
PACKAGE = os.environ.get("WIZARD_PACKAGE", os.path.join(BUILD_DIR, "wizard", "Setup.exe"))

SETUP = e2e.SETUP_PATH
LAB = r"C:\Program Files\Tovan Lab"  # a destination with a blank
LOG_NAME = "Tovan 2.50 setup.log"
MACHINE_FOLDERS = r"Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders"
EXIT = dict(success=0, disk_full=112, stopped=1602, fatal=1603, running=1618, unreadable=1620, invalid=1639)


class Ran:
    """What one run of the program showed: its exit code, the windows that came
    into view while it ran, and whether its hidden main window was seen."""

    def __init__(self, code, shown, hidden):
        self.code, self.shown, self.hidden = code, shown, hidden


class Unattended:
    """A fresh prefix with the package at C:\\Setup\\Setup.exe, the e2e checks
    for the groups and destination given, and runs of command lines."""

    def __init__(self, session, package, groups, dest=None):
        args = argparse.Namespace(setup=PACKAGE, lang="en", groups=set(groups), dest=dest, screens=None, keys=False,
                                  remove=set(), add=set())
        self.s, self.p = session, package
        self.run = e2e.Run(args, session, package)

    def unix(self, path):
        return self.run.unix(path)

    def start(self, line, cwd=None, timeout=300):
        """Starts the command line; returns a function that waits for its end and
        gives its exit code."""
        runner = drive.Probe(self.s.wine, self.s.probe_exe)
        result = {}

        def wait():
            try:
                result["answer"] = runner.call("run", int(timeout * 1000), cwd or "-", line)
            except drive.DriveError as e:
                result["error"] = e
            runner.close()

        thread = threading.Thread(target=wait, daemon=True)
        thread.start()

        def finish():
            thread.join(timeout + 30)
            rc, rows = result.get("answer", (1, []))
            codes = [int(r[1]) for r in rows if r and r[0] == "exit"]
            if rc != 0 or not codes:
                raise CheckFailed("%s did not end by itself within %d s (%s)" % (line, timeout, result.get("error")))
            return codes[0]
        finish.running = thread.is_alive
        return finish

    def program(self, line, cwd=None, timeout=300, watch=True):
        """Runs a command line to its end, watching the screen meanwhile."""
        step(line)
        before = {w.hwnd for w in self.s.probe.windows()}
        finish = self.start(line, cwd, timeout)
        shown, hidden = {}, False
        while finish.running():
            if watch:
                for w in self.s.probe.windows():
                    if w.hwnd not in before:
                        shown.setdefault(w.hwnd, w)
                hidden = hidden or self.hidden_window()
            time.sleep(0.05)
        return Ran(finish(), list(shown.values()), hidden)

    def hidden_window(self):
        rc, rows = self.s.probe.call("count-class", drive.MAIN_CLASS)
        return rc == 0 and rows and rows[0][0] != "0"

    def expect(self, ran, code, what):
        check("%s: exit code %d" % (what, code), ran.code == code, "exit code %d" % ran.code)
        check("%s: no window and no box came into view" % what, not ran.shown, repr(ran.shown))

    def log(self, windows_path=None):
        """The lines of the log: the one named, else the one in the temporary folder."""
        if windows_path:
            path = self.unix(windows_path)
        else:
            found = [os.path.join(t, LOG_NAME) for t in self.temp_folders()]
            path = next((p for p in found if os.path.isfile(p)), found[0])
        check("the log %s is written" % path, os.path.isfile(path))
        data = open(path, "rb").read()
        check("every line of the log is whole", data.endswith(b"\r\n"), repr(data[-40:]))
        return data.decode("cp1252").split("\r\n")[:-1]

    def temp_folders(self):
        """The folders Wine may give as the temporary folder (as e2e.Run.temp_files)."""
        users = self.unix(r"C:\users")
        return [os.path.join(users, u, *sub) for u in os.listdir(users) for sub in (("Temp",), ("AppData", "Local",
                                                                                                   "Temp"))]

    def expect_log(self, lines, wanted):
        at = 0
        for line in wanted:
            while at < len(lines) and lines[at] != line:
                at += 1
            check("the log says %r" % line, at < len(lines), "\n  ".join(lines))

    def nothing_written(self, dest):
        machine, _ = drive.settle(self.s)
        check("nothing written to %s" % dest, not os.path.exists(self.unix(dest)))
        check("no installation record", machine.key(e2e.VERSION_KEY) is None and machine.key(e2e.PRODUCT_KEY) is None)


# ---------------------------------------------------------------- scenarios

def install(u):
    """A first installation into a folder with blanks, the destination the last
    switch and unquoted, as administrators know it; the log in the temporary folder."""
    u.run.dest = LAB
    ran = u.program(r'"%s" /S /COMPONENTS=0,2,5 /D=%s' % (SETUP, LAB))
    u.expect(ran, 0, "the silent installation")
    check("the hidden main window was there while it ran", ran.hidden)
    u.run.check_installed({0, 2, 5})
    u.expect_log(u.log(), ["Command line: \"%s\" /S /COMPONENTS=0,2,5 /D=%s" % (SETUP, LAB),
                           "Mode: first installation, silent", "Destination: " + LAB, "Groups: 0,2,5",
                           "Installed.", "Exit code: 0"])


def change(u):
    u.run.dest = LAB
    u.expect(u.program(r'%s /S /COMPONENTS=0,1,2,3 "/D=%s"' % (SETUP, LAB)), 0, "the first installation")
    machine, _, _ = u.run.check_installed({0, 1, 2, 3})
    ran = u.program(r"%s /S /COMPONENTS=0,3,5 /D=C:\Elsewhere /LOG=C:\change.log" % SETUP)
    u.expect(ran, 0, "the silent change")
    dest = e2e.prefix_of(LAB)
    left = [n for _, n, _, _ in u.p.files({1, 2}) if os.path.exists(u.unix(dest + u.run.native(n)))]
    check("the files of the removed groups 1 and 2 are gone", not left, ", ".join(left[:3]))
    u.run.check_files({0, 3, 5}, {1, 2})
    check("nothing is written where /D points", not os.path.exists(u.unix(r"C:\Elsewhere")))
    after, _ = drive.settle(u.s)
    for g in range(9):
        u.run.check_value(after, e2e.VERSION_KEY, "Group%d" % g, "1" if g in (0, 3, 5) else "0")
    u.run.check_value(after, e2e.UNINSTALL_ENTRY, "EstimatedSize", u.run.estimated_size({0, 3, 5}), 4)
    u.expect_log(u.log(r"C:\change.log"), ["Mode: change of selection, silent", "Destination: " + LAB,
                                           "/D ignored: the installed folder is used",
                                           "Groups: 0,3,5 (installed: 0,1,2,3)", "Selection changed.",
                                           "Exit code: 0"])


def allusers(u):
    ran = u.program(r"%s /S /ALLUSERS /COMPONENTS=0 /LOG=C:\all.log" % SETUP)
    u.expect(ran, 0, "the installation for all users")
    machine, user = drive.settle(u.s)
    common = {name: machine.value(MACHINE_FOLDERS, "Common " + name)[1] for name in ("Programs", "Desktop",
                                                                                     "Documents")}
    user_folder = common["Documents"] + r"\Tovan"
    menu = common["Programs"] + r"\Tovan 2.50"
    u.run.check_value(machine, e2e.VERSION_KEY, "User", user_folder)
    u.run.check_value(machine, e2e.VERSION_KEY, "Menu", menu)
    u.run.check_value(machine, e2e.VERSION_KEY, "Desktop", common["Desktop"])
    check("the settings file is in the common documents",
          open(u.unix(user_folder + r"\Tovan.ini"), "rb").read() ==
          b'[Global]\r\nLanguage="English"\r\nLangPrev="Czech"\r\n')
    dest = u.run.default_dest
    links = [(common["Desktop"] + r"\Tovan.lnk", dest + r"\Tovan.exe", user_folder),
             (menu + r"\Tovan.lnk", dest + r"\Tovan.exe", user_folder),
             (menu + r"\Uninstall.lnk", dest + r"\Uninstal.exe", dest)]
    for path, target, workdir in links:
        link = lnkfile.load(u.unix(path))
        check("shortcut %s to %s" % (path, target), (link.target, link.workdir) == (target, workdir), repr(link))
    own = [p for p, _, _, _ in u.run.shortcuts(user) if os.path.exists(u.unix(p))]
    check("nothing in the user's own folders", not own and not os.path.exists(u.unix(u.run.record_paths(user)[0])),
          ", ".join(own))
    holder = e2e.Holder(u.run, dest + r"\Uninstal.exe")
    try:
        u.expect(u.program(dest + r"\Uninstal.exe /S", cwd=dest), 0, "the uninstallation")
    finally:
        holder.release()
    drive.wait_quietly(lambda: not os.path.exists(u.unix(dest)), 30)
    for path, _, _ in links:
        check("shortcut %s is gone" % path, not os.path.exists(u.unix(path)))
    check("the menu folder is gone", not os.path.exists(u.unix(menu)))
    check("the settings file stays", os.path.isfile(u.unix(user_folder + r"\Tovan.ini")))


def uninstall(u):
    u.expect(u.program(r"%s /S /COMPONENTS=0,7" % SETUP), 0, "the installation")
    u.run.check_installed({0, 7})
    uninstaller = u.run.default_dest + r"\Uninstal.exe"
    # Held open while the run works, so that it must hand itself to the cleanup
    # program whatever Wine allows; started in its folder, as its shortcut does.
    holder = e2e.Holder(u.run, uninstaller)
    try:
        ran = u.program('"%s" /S' % uninstaller, cwd=u.run.default_dest)
        u.expect(ran, 0, "Uninstal.exe /S")
        check("the hidden main window was there while it ran", ran.hidden)
        check("the cleanup program is written", len(u.run.temp_files()) == 1, repr(u.run.temp_files()))
    finally:
        holder.release()
    drive.wait_until("the destination folder to go", lambda: not os.path.exists(u.unix(u.run.default_dest)), 30)
    machine, user = drive.settle(u.s)
    u.run.check_uninstalled(machine, user)
    u.expect_log(u.log(), ["Mode: uninstallation, silent", "Uninstalled.", "Exit code: 0"])


def damaged(u):
    # A list byte: the package's checksum fails before anything is written.
    data = bytearray(open(PACKAGE, "rb").read())
    data[u.p.location["streamsOffset"] - 5] ^= 1
    open(u.run.setup_unix, "wb").write(data)
    ran = u.program(r"%s /S /LOG=C:\list.log" % SETUP)
    u.expect(ran, 1620, "a damaged list")
    lines = u.log(r"C:\list.log")
    retries = [line for line in lines if line.startswith("Message Error Reading Installation Data")]
    check("three retries, then Cancel", len(retries) == 7 and retries[-1].endswith("answer: Cancel"),
          "\n  ".join(retries))
    u.expect_log(lines, ["The setup file cannot be read, or its package is damaged: " + SETUP, "Exit code: 1620"])
    u.nothing_written(u.run.default_dest)

    # A stream byte: the file it breaks is deleted, the ones before it stay.
    bad = os.path.join(u.p.work, "damaged.exe")
    name = e2e.damage_stream(u.p, {0, 2, 5}, bad)
    check("a stream byte flipped; pkgtool verify names %s first" % name, name is not None)
    shutil.copyfile(bad, u.run.setup_unix)
    u.run.a.groups = {0, 2, 5}
    ran = u.program(r"%s /S /COMPONENTS=0,2,5 /LOG=C:\stream.log" % SETUP)
    u.expect(ran, 1603, "a damaged stream")
    path = e2e.prefix_of(u.run.default_dest) + u.run.native(name)
    check("the damaged file is deleted", not os.path.exists(u.unix(path)))
    index = [n for _, n, _, _ in u.run.extraction_order()].index(name)
    if index:
        u.run.check_prefix(index - 1)
    u.expect_log(u.log(r"C:\stream.log"), [
        "Message Installation Error: Installation error of the file | %s | Installation program TOVAN250.EXE is "
        "damaged. | Installation can't continue and will be interrupted. | file %s, system error 0 | answer: OK"
        % (path, path),
        "Failed.", "Exit code: 1603"])
    u.run.check_no_record()


def invalid(u):
    lines = [(r"/S /FOO", "unknown switch /FOO"),
             (r"/S /COMPONENTS=9", "groups other than numbers 0 to 8 separated by commas, or all: /COMPONENTS=9"),
             (r"/S /D=Tovan", "a destination folder that is no full path: /D=Tovan"),
             (r"/S /COMPONENTS=", "no group chosen for a first installation"),
             (r"/PASSIVE now", "not a switch: now")]
    for switches, why in lines:
        u.expect(u.program("%s %s" % (SETUP, switches)), 1639, switches)
        u.expect_log(u.log(), ["Invalid command line: " + why, "Exit code: 1639"])
    u.nothing_written(u.run.default_dest)


def running(u):
    step("the wizard runs; a silent run beside it")
    app = u.s.start(SETUP)
    w = drive.Wizard(u.s, app)
    w.wait_page(0)
    u.expect(u.program(r"%s /S" % SETUP), 1618, "the silent run beside the wizard")
    u.expect_log(u.log(), ["Another copy of the setup program, or the application, is running.", "Exit code: 1618"])
    check("the wizard is still on page 0", w.page() == 0)
    u.s.probe.call("close-class", drive.MAIN_CLASS)
    app.wait_exit(30)
    u.nothing_written(u.run.default_dest)

    step("a silent run works, stopped (SIGSTOP) while the wizard is started beside it")
    finish = u.start(r"%s /S /COMPONENTS=5 /LOG=C:\first.log" % SETUP)
    drive.wait_until("the silent run's hidden window", lambda: u.hidden_window() or not finish.running(), 60)
    pid = unix_pid("/COMPONENTS=5")
    check("the silent run is still working", finish.running() and pid)
    os.kill(pid, signal.SIGSTOP)
    try:
        u.expect(u.program(SETUP, timeout=60), 0, "the wizard beside the silent run")
    finally:
        os.kill(pid, signal.SIGCONT)
    check("the silent run goes on to its end with 0", finish() == 0)
    u.run.check_files({5})


def unix_pid(marker):
    """The Unix process of a Windows program whose command line holds marker."""
    for entry in os.listdir("/proc"):
        try:
            line = open("/proc/%s/cmdline" % entry, "rb").read().decode("utf-8", "replace")
        except (OSError, ValueError):
            continue
        if entry.isdigit() and marker in line and "winprobe" not in line:
            return int(entry)
    return None


def passive(u):
    step("/PASSIVE: the progress page, no input, the end by itself")
    finish = u.start(r"%s /PASSIVE /COMPONENTS=0,5 /LOG=C:\passive.log" % SETUP)
    w = drive.Wizard(u.s, None)
    controls = drive.wait_until("the progress page", lambda: [c for c in w.controls() if c.id == drive.PROGRESS]
                                and w.controls(), 60)
    ids = {c.id: c for c in controls}
    check("the progress page shows the install run's status",
          drive.STATUS in ids and ids[drive.STATUS].text == u.run.t["status_install"], repr(controls))
    check("Cancel is not offered", drive.CANCEL in ids and not ids[drive.CANCEL].enabled, repr(ids.get(drive.CANCEL)))
    check("no box comes", not u.s.boxes())
    check("the program ends by itself with 0", finish() == 0)
    u.run.a.groups = {0, 5}
    u.run.check_installed({0, 5})
    u.expect_log(u.log(r"C:\passive.log"), ["Mode: first installation, passive", "Installed.", "Exit code: 0"])


def end_state(u, dest):
    """Every file the installation made (below the destination with its time),
    the shortcuts, the settings file, and the registry values it wrote."""
    machine, user = drive.settle(u.s)
    files = {}
    user_folder, menu, desktop = u.run.record_paths(user)
    for root in (dest, user_folder, menu):
        top = u.unix(root)
        for folder, _, names in os.walk(top):
            for name in names:
                path = os.path.join(folder, name)
                what = open(path, "rb").read()
                files[os.path.relpath(path, u.s.wine.prefix)] = (what, os.stat(path).st_mtime_ns if root == dest else 0)
    files["desktop"] = (open(u.unix(e2e.prefix_of(desktop) + "Tovan.lnk"), "rb").read(), 0)
    # A shortcut as the shell reads it: its item list also holds the times of the
    # folders on the target's path, which each run makes anew.
    for name, (what, _) in files.items():
        if name.endswith(".lnk") or name == "desktop":
            link = lnkfile.Link(what)
            files[name] = ((link.target, link.description, link.workdir, link.arguments, link.icon, link.hotkey,
                            link.show), 0)
    keys = {k: machine.key(k) for k in (e2e.PRODUCT_KEY, e2e.VERSION_KEY, e2e.UNINSTALL_ENTRY)}
    return files, keys


def compare(package, refs):
    groups = {0, 2, 3, 7}
    states = []
    for silently in (False, True):
        with drive.Session(BUILD_DIR, locale="C.UTF-8", pictures=refs) as session:
            u = Unattended(session, package, groups)
            if silently:
                u.expect(u.program(r"%s /S /COMPONENTS=0,2,3,7" % SETUP), 0, "the silent installation")
            else:
                u.run.fresh_install(groups)
            states.append(end_state(u, u.run.default_dest))
    (wizard_files, wizard_keys), (silent_files, silent_keys) = states
    check("the same files (%d), bytes and, below the destination, times" % len(wizard_files),
          wizard_files == silent_files,
          ", ".join(sorted(set(wizard_files) ^ set(silent_files)) or
                    [n for n in wizard_files if wizard_files[n] != silent_files[n]][:5]))
    check("the same registry values", wizard_keys == silent_keys, "%r\n%r" % (wizard_keys, silent_keys))


def presets(u):
    """Without /S or /PASSIVE the switches preset the wizard: no language page,
    the destination and the groups on the selection page."""
    step("the wizard with /LANG, /D and /COMPONENTS")
    app = u.s.start(SETUP, args=["/LANG=en", r"/D=C:\Lab\Tovan", "/COMPONENTS=0,5", r"/LOG=C:\wizard.log"])
    w = drive.Wizard(u.s, app)
    check("the wizard starts on the menu page", w.wait_page((0, 1)) == 1)
    w.menu(drive.MENU_INSTALL)
    w.wait_page(2)
    field = w.control(drive.DEST)
    check("the destination field shows /D", field and field.text == r"C:\Lab\Tovan", repr(field and field.text))
    checked = [item.index for item in w.parts() if item.image == 1]
    check("the parts list checks the groups of /COMPONENTS", checked == [0, 5], repr(checked))
    w.press(drive.QUIT)
    check("Quit ends the program with 0", app.wait_exit(30) == 0)
    u.expect_log(u.log(r"C:\wizard.log"), [r'Command line: "%s" /LANG=en /D=C:\Lab\Tovan /COMPONENTS=0,5 '
                                          r"/LOG=C:\wizard.log" % SETUP, "Exit code: 0"])
    check("nothing installed", not os.path.exists(u.unix(r"C:\Lab")))


SCENARIOS = dict(install=install, change=change, allusers=allusers, uninstall=uninstall, damaged=damaged,
                 invalid=invalid, running=running, passive=passive, presets=presets)


def main(scenario):
    if not os.path.isfile(PACKAGE):
        raise SystemExit("missing the test package %s (tests/wine/wizard/make_package.py)" % PACKAGE)
    work = tempfile.mkdtemp(prefix="silent.")
    started = time.monotonic()
    refs = pictures.References(pictures.tool_beside(PKGTOOL))
    try:
        package = e2e.Package(PKGTOOL, PACKAGE, work)
        if scenario == "compare":
            compare(package, refs)
        else:
            with drive.Session(BUILD_DIR, locale="C.UTF-8", pictures=refs if scenario == "presets" else None) as session:
                SCENARIOS[scenario](Unattended(session, package, {0}))
    except (CheckFailed, drive.DriveError, pictures.PictureError) as e:
        print("FAIL: %s: %s" % (scenario, e), flush=True)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
        refs.drop()
    print("PASS: %s (%.0f s)" % (scenario, time.monotonic() - started), flush=True)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1] not in list(SCENARIOS) + ["compare"]:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
