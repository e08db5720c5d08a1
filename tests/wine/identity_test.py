"""What Windows reads about the setup program before it runs it, in setup.exe
and in the Uninstal.exe that the engine writes from a setup program: the
application manifest (byte for byte the same in both; well-formed, asking for
elevation in the trustInfo form, naming Vista to 10/11, nothing else), the
version information as the system's own version calls read it, in English and
Czech, and the header flags (relocatable, with its relocations, no execution of
data, aware of terminal servers). Uninstal.exe still starts with them."""
import os
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drive  # noqa: E402
import peinfo  # noqa: E402
from checklist import Checks  # noqa: E402

BUILD_DIR = os.environ["BUILD_DIR"]
PKGTOOL = os.environ["PKGTOOL"]
STUB = os.path.join(BUILD_DIR, "app", "setup.exe")
ENGINERUN = os.path.join(BUILD_DIR, "tests", "wine", "helpers", "enginerun.exe")
DEST = r"C:\Program Files\Tovan"
check = Checks()

ASM_V1, ASM_V3 = "urn:schemas-microsoft-com:asm.v1", "urn:schemas-microsoft-com:asm.v3"
COMPAT = "urn:schemas-microsoft-com:compatibility.v1"
SYSTEMS = {"{e2011457-1546-43c5-a5fe-008deee3d3f0}",  # Vista
           "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
           "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
           "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
           "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}  # 10 and 11
# (tag, attributes, children) of every element, comments left out.
MANIFEST = ("{%s}assembly" % ASM_V1, {"manifestVersion": "1.0"}, [
    ("{%s}trustInfo" % ASM_V3, {}, [
        ("{%s}security" % ASM_V3, {}, [
            ("{%s}requestedPrivileges" % ASM_V3, {}, [
                ("{%s}requestedExecutionLevel" % ASM_V3, {"level": "requireAdministrator", "uiAccess": "false"},
                 [])])])]),
    ("{%s}compatibility" % COMPAT, {}, [
        ("{%s}application" % COMPAT, {}, [("{%s}supportedOS" % COMPAT, {"Id": i}, []) for i in sorted(SYSTEMS)])])])

VERSION = (("2.50.0.0", "2.50.0.0"), [
    ("0409", 1252, "Halvick Software", "Installator of the Tovan Application 2.50", "2.50", "Tovan", "2.50",
     "Copyright © Halvick Software"),
    ("0405", 1250, "Halvick Software", "Instalátor aplikace Vimo 2.50", "2.50", "Vimo", "2.50",
     "Copyright © Halvick Software")])

DYNAMIC_BASE, NX_COMPAT, TERMINAL_SERVER_AWARE = 0x40, 0x100, 0x8000


def tree(element):
    children = [tree(e) for e in element if isinstance(e.tag, str)]
    if element.tag == "{%s}application" % COMPAT:
        children.sort(key=lambda c: c[1].get("Id", ""))
    return element.tag, dict(element.attrib), children


def manifest(data):
    found = peinfo.resources(data, 24)
    return found[0][1] if [name for name, _ in found] == [1] else None


def dll_characteristics(data):
    pe, = struct.unpack_from("<I", data, 0x3C)
    return struct.unpack_from("<H", data, pe + 24 + 70)[0]


def check_program(s, name, windows_path, stub_manifest):
    data = open(s.wine.unix_path(windows_path), "rb").read()
    check(name + ": the manifest (resource 24, id 1) byte for byte as setup.exe's",
          manifest(data) == stub_manifest and stub_manifest is not None)
    flags = dll_characteristics(data)
    want = DYNAMIC_BASE | NX_COMPAT | TERMINAL_SERVER_AWARE
    check(name + ": DYNAMIC_BASE, NX_COMPAT and TERMINAL_SERVER_AWARE", flags & want == want, "flags %#x" % flags)
    # DYNAMIC_BASE asks the loader to move the image; only relocations let it.
    check(name + ": relocations not stripped (RELOCS_STRIPPED clear)",
          not peinfo.characteristics(data) & peinfo.RELOCS_STRIPPED, "characteristics %#x" % peinfo.characteristics(data))
    try:
        blocks = peinfo.relocation_blocks(data)
        check(name + ": a base-relocation directory with entries, whole in the file",
              sum(entries for _, entries in blocks) > 0, "blocks %r" % blocks)
    except ValueError as e:
        check(name + ": a base-relocation directory with entries, whole in the file", False, str(e))
    got = s.probe.version(windows_path)
    check(name + ": the version information as the system reads it", got == VERSION, "got %r" % (got,))


with drive.Session(BUILD_DIR) as s:
    stub_manifest = manifest(open(STUB, "rb").read())
    try:
        shape = tree(ET.fromstring(stub_manifest or b""))
        check("the manifest holds exactly the expected elements and attributes", shape == MANIFEST,
              "got %r" % (shape,))
    except ET.ParseError as e:
        check("the manifest is well-formed XML", False, str(e))

    source = os.path.join(s.wine.prefix, "source")
    os.makedirs(os.path.join(source, "0"))
    with open(os.path.join(source, "0", "TOVAN.EXE"), "wb") as f:
        f.write(b"MZ" + bytes(4000))
    subprocess.run([PKGTOOL, "build", "--stub", STUB, "--out", s.wine.unix_path(r"C:\Setup.exe"), "--group",
                    "0=" + os.path.join(source, "0"), "--level", "fast"], check=True, capture_output=True, timeout=120)
    rc, out = s.wine.run([ENGINERUN, "install", "en", DEST, "100000000", r"C:\Setup.exe"], timeout=120)
    check("the engine writes Uninstal.exe", rc == 0 and "page 5" in out, out.strip())

    check_program(s, "Setup.exe with its package", r"C:\Setup.exe", stub_manifest)
    check_program(s, "Uninstal.exe", DEST + r"\Uninstal.exe", stub_manifest)

    app = s.start(s.wine.unix_path(DEST + r"\Uninstal.exe"))
    try:
        w = drive.Wizard(s, app)
        check("Uninstal.exe starts: page 7 of the uninstaller", drive.wait_quietly(lambda: w.page() == 7, 20))
    except drive.DriveError as e:
        check("Uninstal.exe starts", False, str(e))
    finally:
        app.kill()
check.finish()
