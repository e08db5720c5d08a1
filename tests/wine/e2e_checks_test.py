"""The e2e harness's checks against an installation laid out by hand in a fresh
prefix, as the setup program should leave it (files unpacked by pkgtool with the
build time, Uninstal.exe, registry values, settings file, shortcuts made by the
shell): the checks pass on it, and each fault a broken installer could leave is
caught and named."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drive  # noqa: E402
import e2e  # noqa: E402
from checklist import Checks  # noqa: E402

BUILD_DIR = os.environ["BUILD_DIR"]
SOURCE_DIR = os.environ["SOURCE_DIR"]
PKGTOOL = os.environ.get("PKGTOOL", os.path.join(SOURCE_DIR, "build", "host", "tools", "pkgtool"))
GROUPS = {0, 1, 3, 5}
report = Checks()


work = tempfile.mkdtemp(prefix="e2e-checks.")
demo = os.path.join(work, "demo")
subprocess.run([os.path.join(SOURCE_DIR, "scripts", "make-demo.sh"), os.path.dirname(os.path.dirname(PKGTOOL)),
                BUILD_DIR, demo], check=True, stdout=subprocess.DEVNULL)
setup = os.path.join(demo, "Setup.exe")
args = argparse.Namespace(setup=setup, lang="en", dest=None, screens=None, keys=False, groups=GROUPS)

with drive.Session(BUILD_DIR, locale="en_US.UTF-8") as s:
    package = e2e.Package(PKGTOOL, setup, work)
    run = e2e.Run(args, s, package)
    dest = run.dest
    unix_dest = os.path.join(s.wine.prefix, "drive_c", "Program Files", "Tovan")
    subprocess.run([PKGTOOL, "extract", setup, unix_dest, "--groups", ",".join(map(str, sorted(GROUPS)))], check=True)
    # The program's ANSI calls store code page 1250 names in Wine's ANSI code page.
    for _, name, _, _ in package.files(GROUPS):
        old, new = (os.path.join(unix_dest, *n.split("\\")) for n in (name, run.native(name)))
        if old != new:
            os.makedirs(os.path.dirname(new), exist_ok=True)
            os.rename(old, new)
    for folder, subs, files in sorted(os.walk(unix_dest), reverse=True):
        if not subs and not files:
            os.rmdir(folder)
    stamp = os.stat(package.extracted(package.files(GROUPS)[0][1])).st_mtime_ns
    uninstaller = os.path.join(unix_dest, "Uninstal.exe")
    open(uninstaller, "wb").write(run.expected_uninstaller())
    os.utime(uninstaller, ns=(stamp, stamp))

    _, user = drive.settle(s)
    user_folder, menu, desktop = run.record_paths(user)
    values = [(e2e.PRODUCT_KEY, "LastPath", dest), (e2e.PRODUCT_KEY, "SetupLang", "9"),
              (e2e.VERSION_KEY, "Path", dest), (e2e.VERSION_KEY, "SetupLang", "9"),
              (e2e.VERSION_KEY, "User", user_folder), (e2e.VERSION_KEY, "Menu", menu),
              (e2e.VERSION_KEY, "Desktop", desktop),
              (e2e.UNINSTALL_ENTRY, "DisplayName", "Tovan 2.50"),
              (e2e.UNINSTALL_ENTRY, "UninstallString", '"%s\\Uninstal.exe"' % dest),
              (e2e.UNINSTALL_ENTRY, "QuietUninstallString", '"%s\\Uninstal.exe" /S' % dest),
              (e2e.UNINSTALL_ENTRY, "DisplayVersion", "2.50"), (e2e.UNINSTALL_ENTRY, "Publisher", "Halvick Software"),
              (e2e.UNINSTALL_ENTRY, "DisplayIcon", dest + "\\Uninstal.exe,0"),
              (e2e.UNINSTALL_ENTRY, "InstallLocation", dest),
              (e2e.UNINSTALL_ENTRY, "EstimatedSize", run.estimated_size(GROUPS)),
              (e2e.UNINSTALL_ENTRY, "NoModify", 1), (e2e.UNINSTALL_ENTRY, "NoRepair", 1)]
    values += [(e2e.VERSION_KEY, "Group%d" % g, "1" if g in GROUPS else "0") for g in range(9)]

    def reg(key, name, data):
        kind = "REG_DWORD" if isinstance(data, int) else "REG_SZ"
        rc, _ = s.wine.run(["reg", "add", "HKLM\\" + key, "/v", name, "/t", kind, "/d", str(data), "/f"])
        assert rc == 0, (key, name)

    for key, name, data in values:
        reg(key, name, data)
    settings = run.unix(user_folder) + "/Tovan.ini"
    os.makedirs(os.path.dirname(settings), exist_ok=True)
    open(settings, "wb").write(b'[Global]\r\nLanguage="English"\r\nLangPrev="Czech"\r\n')
    os.makedirs(run.unix(menu), exist_ok=True)
    links = run.shortcuts(user)
    for path, target, description, workdir in links:
        assert s.probe.make_link(path, target, description, workdir), path

    def verdict():
        try:
            run.check_installed(GROUPS)
            return None
        except e2e.CheckFailed as e:
            return str(e)

    got = verdict()
    report("a sound installation passes every check", got is None, got)

    some_file = os.path.join(unix_dest, *run.native(package.files({1})[0][1]).split("\\"))
    big = os.path.join(unix_dest, "ZVUKY", run.native("BOUŘKA.WAV"))

    def flip(path):
        data = bytearray(open(path, "rb").read())
        st = os.stat(path)
        data[len(data) // 2] ^= 1
        open(path, "wb").write(data)
        os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns))

    def touch(path, delta):
        st = os.stat(path)
        os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns + delta))

    # (fault, make it, undo it, words the failure must contain)
    faults = [
        ("a flipped byte in an installed file", lambda: flip(big), lambda: flip(big), "differs"),
        ("a time stamp one second off", lambda: touch(some_file, 10**9), lambda: touch(some_file, -10**9),
         "not stamped"),
        ("a missing file", lambda: shutil.move(some_file, work + "/moved"), lambda: shutil.move(work + "/moved",
                                                                                              some_file), "missing"),
        ("a stray file", lambda: open(unix_dest + "/stray.txt", "w").close(),
         lambda: os.remove(unix_dest + "/stray.txt"), "nothing else"),
        ("Uninstal.exe with one byte changed", lambda: flip(uninstaller), lambda: flip(uninstaller),
         "four size fields"),
        ("a Group value that does not match", lambda: reg(e2e.VERSION_KEY, "Group3", "0"),
         lambda: reg(e2e.VERSION_KEY, "Group3", "1"), "Group3"),
        ("UninstallString without the uninstaller", lambda: reg(e2e.UNINSTALL_ENTRY, "UninstallString", dest),
         lambda: reg(e2e.UNINSTALL_ENTRY, "UninstallString", '"%s\\Uninstal.exe"' % dest), "UninstallString"),
        ("UninstallString without quotes",
         lambda: reg(e2e.UNINSTALL_ENTRY, "UninstallString", dest + "\\Uninstal.exe"),
         lambda: reg(e2e.UNINSTALL_ENTRY, "UninstallString", '"%s\\Uninstal.exe"' % dest), "UninstallString"),
        ("QuietUninstallString without /S",
         lambda: reg(e2e.UNINSTALL_ENTRY, "QuietUninstallString", '"%s\\Uninstal.exe"' % dest),
         lambda: reg(e2e.UNINSTALL_ENTRY, "QuietUninstallString", '"%s\\Uninstal.exe" /S' % dest),
         "QuietUninstallString"),
        ("EstimatedSize of other groups", lambda: reg(e2e.UNINSTALL_ENTRY, "EstimatedSize", run.estimated_size({0})),
         lambda: reg(e2e.UNINSTALL_ENTRY, "EstimatedSize", run.estimated_size(GROUPS)), "EstimatedSize"),
        ("NoRepair as text", lambda: reg(e2e.UNINSTALL_ENTRY, "NoRepair", "1"),
         lambda: reg(e2e.UNINSTALL_ENTRY, "NoRepair", 1), "NoRepair"),
        ("a stray value in the uninstall entry", lambda: reg(e2e.UNINSTALL_ENTRY, "URLInfoAbout", "x"),
         lambda: s.wine.run(["reg", "delete", "HKLM\\" + e2e.UNINSTALL_ENTRY, "/v", "URLInfoAbout", "/f"]),
         "nothing else in the uninstall entry"),
        ("the settings file with the languages swapped",
         lambda: open(settings, "wb").write(b'[Global]\r\nLanguage="Czech"\r\nLangPrev="English"\r\n'),
         lambda: open(settings, "wb").write(b'[Global]\r\nLanguage="English"\r\nLangPrev="Czech"\r\n'),
         "settings file"),
        ("a shortcut with another working folder", lambda: s.probe.make_link(links[2][0], links[2][1], links[2][2],
                                                                             user_folder),
         lambda: s.probe.make_link(*links[2]), "working folder"),
    ]
    for name, make, undo, words in faults:
        make()
        got = verdict()
        report("caught: " + name, got is not None and words in got, got)
        undo()
    other = os.path.join(unix_dest, *run.native(package.files({2})[0][1]).split("\\"))
    os.makedirs(os.path.dirname(other), exist_ok=True)
    open(other, "w").close()
    got = verdict()
    report("caught: a file of a group not chosen", got is not None and "group 2: not installed" in got, got)
    os.remove(other)
    got = verdict()
    report("sound again after every fault is undone", got is None, got)

    # What an uninstallation must leave: only the user folder, its settings file
    # and the product key's SetupLang.
    shutil.rmtree(unix_dest)
    for path, _, _, _ in links:
        os.remove(run.unix(path))
    os.rmdir(run.unix(menu))
    for key in (e2e.VERSION_KEY, e2e.UNINSTALL_ENTRY):
        s.wine.run(["reg", "delete", "HKLM\\" + key, "/f"])
    s.wine.run(["reg", "delete", "HKLM\\" + e2e.PRODUCT_KEY, "/v", "LastPath", "/f"])
    machine, user = drive.settle(s)
    try:
        run.check_uninstalled(machine, user)
        report("a clean uninstallation passes", True)
    except e2e.CheckFailed as e:
        report("a clean uninstallation passes", False, str(e))
    s.probe.make_link(*links[0])
    machine, user = drive.settle(s)
    try:
        run.check_uninstalled(machine, user)
        report("caught: a desktop shortcut left behind", False, "passed")
    except e2e.CheckFailed as e:
        report("caught: a desktop shortcut left behind", "Tovan.lnk" in str(e), str(e))

shutil.rmtree(work, ignore_errors=True)
report.finish()
