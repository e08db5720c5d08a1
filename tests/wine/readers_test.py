"""The harness's readers against what Wine itself writes: shortcuts saved by the
shell's link object (as the setup program makes them) read back by lnkfile and
by the shell, and registry values of every kind read back by regfile from the
files the wine server leaves."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drive  # noqa: E402
import lnkfile  # noqa: E402
import regfile  # noqa: E402
from checklist import Checks  # noqa: E402

BUILD_DIR = os.environ["BUILD_DIR"]
check = Checks()


# Shortcuts: the four kinds of the installation record, Czech names included
# (the Czech locale gives Wine code page 1250, as the program's texts).
LINKS = [
    (r"C:\users\Public\a.lnk", r"C:\Program Files\Tovan\Tovan.exe", "Tovan", r"C:\users\root\Documents\Tovan"),
    (r"C:\users\Public\Vimo s modifikací vzorové knihovny.lnk", r"C:\Program Files\Vimo\Tovan.exe",
     "Vimo s modifikací vzorové knihovny", r"C:\Program Files\Vimo"),
    (r"C:\users\Public\u.lnk", "D:\\" + "\\".join(["Složka%02d" % i for i in range(20)]) + r"\Uninstal.exe",
     "Odinstalování", "D:\\"),
    (r"C:\users\Public\e.lnk", r"C:\x\Tovan.exe", "", ""),
]
with drive.Session(BUILD_DIR, locale="cs_CZ.UTF-8") as s:
    for path, target, description, workdir in LINKS:
        name = path.rsplit("\\", 1)[1]
        if not s.probe.make_link(path, target, description, workdir):
            check(name + ": the shell saves the link", False)
            continue
        link = lnkfile.load(s.wine.unix_path(path), "cp1250")
        shell = s.probe.read_link(path)
        got = (link.target, link.description, link.workdir, link.arguments, link.icon, link.hotkey, link.show)
        want = (target, description, workdir, "", "", 0, 1)
        check(name + ": target, description, working folder as made", got == want, "%r != %r" % (got, want))
        check(name + ": the same as the shell reads", shell is not None and shell[:3] == [target, description, workdir],
              "shell: %r" % shell)
    try:
        lnkfile.Link(b"L\0\0\0" + bytes(100))
        check("a file without the link class is refused", False)
    except lnkfile.LinkError:
        check("a file without the link class is refused", True)

    # Registry values of every kind, read back from the files the server writes.
    key = r"HKLM\Software\Halvick Software\Tovan\2.50"
    values = [
        ("Path", "REG_SZ", r"C:\Program Files\Tovan"),
        ("Quoted", "REG_SZ", 'say "x" \\ ř'),
        ("Empty", "REG_SZ", ""),
        ("Expand", "REG_EXPAND_SZ", r"%USERPROFILE%\x"),
        ("Number", "REG_DWORD", "0x1234"),
    ]
    for name, kind, data in values:
        rc, _ = s.wine.run(["reg", "add", key, "/v", name, "/t", kind, "/d", data, "/f"])
        check("reg add %s" % name, rc == 0)
    s.probe.close()
    s.wine.stop_server()
    hive = regfile.load(os.path.join(s.wine.prefix, "system.reg"))
    sub = r"Software\Halvick Software\Tovan\2.50"
    want = {"Path": (1, r"C:\Program Files\Tovan"), "Quoted": (1, 'say "x" \\ ř'), "Empty": (1, ""),
            "Expand": (2, r"%USERPROFILE%\x"), "Number": (4, 0x1234)}
    for name, value in want.items():
        check("registry value %s" % name, hive.value(sub, name) == value, repr(hive.value(sub, name)))
    check("values by any case", hive.value(sub.upper(), "path") == want["Path"])
    check("subkeys", hive.subkeys(r"Software\Halvick Software") == ["Tovan"], hive.subkeys(r"Software\Halvick Software"))
    check("a missing key", hive.key(r"Software\Halvick Software\Nothing") is None)
    check("a key that is only a parent exists", hive.exists(r"Software\Halvick Software") and
          not hive.exists(r"Software\Halvick"))
    user = regfile.load(os.path.join(s.wine.prefix, "user.reg"))
    personal = user.value(r"Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders", "Personal")
    check("the Personal shell folder", personal is not None and personal[1].startswith("C:\\"), repr(personal))
    # The prefix must stay usable for the session's end.
    s.probe = drive.Probe(s.wine, s.probe_exe)

check.finish()
