"""Builds the small setup program the wizard tests drive: the stub with a package
whose group sizes show the MB rounding (group 0 holds exactly 1024 KB, group 1
one byte more, which the package counts as 1040 KB), one incompressible file
large enough that the install progress page stays up while a test reads it and
presses keys, and a handful of small files in nested folders.

    make_package.py PKGTOOL STUB OUT.exe
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

# Bytes per group file: (group, relative name, size or bytes).
NOISE_BYTES = 64 << 20
MANY = 2000
FILES = [
    (0, "TOVAN.BIN", 1 << 20),
    (1, r"EXAMPLES\MORE.BIN", (1 << 20) + 1),
    (2, r"ITEMS\A.TXT", b"item a\r\n"),
    (2, r"ITEMS\B.TXT", b"item b\r\n"),
    (3, r"PICTURES\P.TXT", b"picture\r\n"),
    (4, r"SPRITES\S.TXT", b"sprite\r\n"),
    (5, r"SOUNDS\NOISE.WAV", "noise"),
    (5, r"SOUNDS\AFTER.WAV", b"after the noise\r\n"),
    (6, r"MUSIC\M.TXT", b"music\r\n"),
    (7, r"LIB\L.TXT", b"library\r\n"),
] + [(7, r"LIB\MANY\F%04d.TXT" % i, b"%d\r\n" % i) for i in range(MANY)] + [
    (8, r"SOURCES\Z.TXT", b"source\r\n"),
]


def content(what):
    if what == "noise":
        return random.Random(8).randbytes(NOISE_BYTES)
    if isinstance(what, int):
        return bytes(what)
    return what


def main(pkgtool, stub, out):
    tree = tempfile.mkdtemp(prefix="wizard-package.")
    try:
        for group, name, what in FILES:
            path = os.path.join(tree, str(group), *name.split("\\"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(content(what))
        args = [pkgtool, "build", "--stub", stub, "--out", out, "--time", "2026-11-02 10:30:00", "--level", "fast"]
        for group in range(9):
            args += ["--group", "%d=%s" % (group, os.path.join(tree, str(group)))]
        os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL, timeout=300)
    finally:
        shutil.rmtree(tree, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
