"""The install and uninstall runs under Wine against real peers (scripts/bench-wine.sh).

In one Wine prefix, round after round, the order turned by one each round:

  ours        the setup program by real input (drive.py): Start on page 2 to page 5
  silent      the setup program unattended (/S /D=...), the whole process, first
              in each round (a recorded installation would make it a change);
              its Uninstal.exe /S then removes it again, untimed
  nsis-zlib   the peer installer with zlib, silent (/S /D=...), the whole process
  nsis-lzma   the same with /SOLID lzma
  floor       wine_floor.exe unpacking the uncompressed tar (CreateFileW, WriteFile,
              SetFileTime, CloseHandle)
and then the uninstallations:
  ours        Uninstal.exe by real input: Start on page 7 to page 6
  nsis        the zlib peer's uninstaller (/S, in place): per-file Delete, RMDir
  rm -rf      of the floor's tree, on the host

Every peer process is timed whole, less Wine's start-up and exit (wine_floor.exe
without arguments, measured in the same round). Each installation is checked to
hold every file with its size before it counts. The last line:

  wine silent/floor=R0 install/nsis-zlib=R1 install/nsis-lzma=R2 install/floor=R3 uninstall/nsis=R4

each R the median of ours (R0: of the silent installation) over the median of the peer.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "wine"))
import drive  # noqa: E402
import pictures  # noqa: E402
from drive import ENGLISH, MENU_INSTALL, QUIT, START  # noqa: E402

SETUP = r"C:\Setup\Setup.exe"
ROOT = r"C:\bench"
OURS, ZLIB, LZMA, FLOOR = ROOT + r"\ours", ROOT + r"\nsis-zlib", ROOT + r"\nsis-lzma", ROOT + r"\floor"
SILENT = ROOT + r"\silent"


def expected_tree(groups):
    """{relative path: size} of the nine groups' files, as installed in one folder."""
    files = {}
    for g in range(9):
        top = os.path.join(groups, str(g))
        for folder, _, names in os.walk(top):
            for name in names:
                path = os.path.join(folder, name)
                files[os.path.relpath(path, top).lower()] = os.path.getsize(path)
    return files


def installed_tree(root, leave=()):
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root).lower()
            if rel not in leave:
                files[rel] = os.path.getsize(path)
    return files


class Bench:
    def __init__(self, args, session):
        self.a, self.s = args, session
        self.wine = session.wine
        self.want = expected_tree(os.path.join(args.work, "groups"))
        # The last file our install run writes (the package's order), and its size.
        listing = json.loads(subprocess.run([args.pkgtool, "list", args.setup, "--json"], check=True,
                                            capture_output=True, text=True).stdout)
        last = [f for g in listing["groups"] for f in g["files"]][-1]
        self.last_file, self.last_size = OURS + "\\" + last["name"], last["size"]
        self.times = {}
        self.perf = None
        for name, source in (("Setup.exe", args.setup), ("nsis-zlib.exe", args.nsis_zlib),
                             ("nsis-lzma.exe", args.nsis_lzma), ("floor.exe", args.floor), ("tree.tar", args.tar)):
            if source:
                self.wine.copy_in(source, ROOT + "\\" + name if name != "Setup.exe" else SETUP)

    def unix(self, path):
        return self.wine.unix_path(path)

    def record(self, what, seconds):
        self.times.setdefault(what, []).append(seconds)
        print("  %-18s %6.2f s" % (what, seconds), flush=True)

    def check_tree(self, what, root, leave=()):
        got = installed_tree(self.unix(root), leave)
        if got != self.want:
            missing = sorted(set(self.want) - set(got))[:3]
            wrong = sorted(k for k in self.want if k in got and got[k] != self.want[k])[:3]
            raise SystemExit("bench-wine: %s left %d of %d files (missing %s, other size %s)" %
                             (what, len(got), len(self.want), missing, wrong))

    def sync(self):
        subprocess.run(["sync"], check=True)

    def wine_process(self, *args):
        """Seconds from start to exit of wine running args; exit code 0 required."""
        self.sync()
        started = time.monotonic()
        rc = subprocess.run(["wine"] + list(args), env=self.wine.env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=3600).returncode
        seconds = time.monotonic() - started
        if rc != 0:
            raise SystemExit("bench-wine: wine %s ended with %d" % (" ".join(args), rc))
        return seconds

    def start_perf(self, name):
        if self.a.perf:
            os.makedirs(self.a.perf, exist_ok=True)
            self.perf = subprocess.Popen(["perf", "record", "-a", "-g", "-e", "cpu-clock", "-F", "499", "-o",
                                          os.path.join(self.a.perf, name + ".data")],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1)

    def stop_perf(self):
        if self.perf:
            self.perf.send_signal(2)
            self.perf.wait(60)
            self.perf = None

    # ---- the runs

    def startup(self):
        return self.wine_process(self.unix(ROOT + r"\floor.exe"))

    def start_to_final_page(self, app, w, name, page, near):
        """Start (page 2 or 7) to page (5 or 6), timed; then Quit. Until near() holds
        (the run's last file written or gone) only the host's files are watched:
        the probe's questions would load the wine server that the run needs."""
        self.sync()
        self.start_perf(name)
        w.press(START)
        started = time.monotonic()
        drive.wait_until("the run's last file", near, 1200, interval=0.002)
        drive.wait_until("the final page", lambda: w.page((page,)) == page, 120, interval=0.002, state=w.describe)
        seconds = time.monotonic() - started
        self.stop_perf()
        w.press(QUIT)
        app.wait_exit(60)
        return seconds

    def ours_install(self, n):
        app = self.s.start(SETUP)
        w = drive.Wizard(self.s, app)
        w.wait_page(0)
        w.press(ENGLISH)
        w.wait_page(1)
        w.menu(MENU_INSTALL)
        w.wait_page(2)
        w.set_destination(OURS)
        last = self.unix(self.last_file)
        seconds = self.start_to_final_page(
            app, w, "install-%d" % n, 5, lambda: os.path.exists(last) and os.path.getsize(last) == self.last_size)
        self.check_tree("our install run", OURS, leave={"uninstal.exe"})
        return seconds

    def ours_uninstall(self, n):
        app = self.s.start(OURS + r"\Uninstal.exe")
        w = drive.Wizard(self.s, app)
        w.wait_page(7)
        last = self.unix(self.last_file)
        seconds = self.start_to_final_page(app, w, "uninstall-%d" % n, 6, lambda: not os.path.exists(last))
        # The cleanup program takes Uninstal.exe and the folder once we have ended.
        drive.wait_until("the cleanup program to remove " + OURS, lambda: not os.path.exists(self.unix(OURS)), 60)
        return seconds

    def silent_install(self):
        """The whole unattended process, as NSIS's; then its own uninstaller (/S)
        puts the prefix back for the wizard's run, which expects no installation,
        as this one does."""
        seconds = self.wine_process(self.unix(SETUP), "/S", "/D=" + SILENT)
        self.check_tree("the silent installation", SILENT, leave={"uninstal.exe"})
        self.wine_process(self.unix(SILENT + r"\Uninstal.exe"), "/S")
        drive.wait_until("the cleanup program to remove " + SILENT, lambda: not os.path.exists(self.unix(SILENT)), 60)
        return seconds

    def nsis_install(self, exe, into):
        seconds = self.wine_process(self.unix(ROOT + "\\" + exe), "/S", "/D=" + into)
        self.check_tree(exe, into, leave={"uninst.exe"})
        return seconds

    def nsis_uninstall(self):
        # _?= runs the uninstaller in place; without it, it would start a copy of
        # itself from the temporary folder and end at once.
        seconds = self.wine_process(self.unix(ZLIB + r"\uninst.exe"), "/S", "_?=" + ZLIB)
        left = installed_tree(self.unix(ZLIB))
        if set(left) - {"uninst.exe"}:
            raise SystemExit("bench-wine: the peer's uninstaller left %d files" % len(left))
        shutil.rmtree(self.unix(ZLIB))
        return seconds

    def floor(self):
        seconds = self.wine_process(self.unix(ROOT + r"\floor.exe"), ROOT + r"\tree.tar", FLOOR)
        self.check_tree("the floor", FLOOR)
        return seconds

    def rm_floor(self):
        self.sync()
        started = time.monotonic()
        subprocess.run(["rm", "-rf", self.unix(FLOOR)], check=True)
        return time.monotonic() - started

    def ours_only(self, n):
        print("round %d" % (n + 1), flush=True)
        self.record("install/ours", self.ours_install(n))
        self.record("uninstall/ours", self.ours_uninstall(n))

    def round(self, n):
        print("round %d" % (n + 1), flush=True)
        startup = self.startup()
        self.record("wine start-up", startup)
        self.record("install/silent", self.silent_install() - startup)
        installs = [("install/ours", lambda: self.ours_install(n), 0),
                    ("install/nsis-zlib", lambda: self.nsis_install("nsis-zlib.exe", ZLIB), startup),
                    ("install/nsis-lzma", lambda: self.nsis_install("nsis-lzma.exe", LZMA), startup),
                    ("install/floor", self.floor, startup)]
        k = n % len(installs)
        for what, run, less in installs[k:] + installs[:k]:
            self.record(what, run() - less)
        shutil.rmtree(self.unix(LZMA))
        removals = [("uninstall/ours", lambda: self.ours_uninstall(n), 0),
                    ("uninstall/nsis", self.nsis_uninstall, startup),
                    ("uninstall/rm-rf", self.rm_floor, 0)]
        k = n % len(removals)
        for what, run, less in removals[k:] + removals[:k]:
            self.record(what, run() - less)

    def report(self):
        med = {what: statistics.median(values) for what, values in self.times.items()}
        print("medians of %d rounds:" % self.a.rounds)
        for what in sorted(med):
            print("  %-18s %6.2f s" % (what, med[what]))
        if self.a.ours_only:
            return
        r = [med["install/silent"] / med["install/floor"], med["install/ours"] / med["install/nsis-zlib"],
             med["install/ours"] / med["install/nsis-lzma"], med["install/ours"] / med["install/floor"],
             med["uninstall/ours"] / med["uninstall/nsis"]]
        print("uninstall/rm-rf=%.2f (informational)" % (med["uninstall/ours"] / med["uninstall/rm-rf"]))
        print("wine silent/floor=%.2f install/nsis-zlib=%.2f install/nsis-lzma=%.2f install/floor=%.2f "
              "uninstall/nsis=%.2f" % tuple(r), flush=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--work", required=True, help="the real-scale folder: Setup.exe, groups/, files")
    p.add_argument("--setup", required=True)
    p.add_argument("--nsis-zlib")
    p.add_argument("--nsis-lzma")
    p.add_argument("--floor")
    p.add_argument("--tar")
    p.add_argument("--ours-only", action="store_true", help="only our runs (for profiling), no ratios")
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--build-dir", default="build/windows")
    p.add_argument("--pkgtool", default="build/host/tools/pkgtool")
    p.add_argument("--perf", help="a folder: perf record -a of each of our runs (install-N.data, uninstall-N.data)")
    a = p.parse_args()
    # Pages 1, 5 and 6 are told by their pictures, as the host build composes them.
    refs = pictures.References(pictures.tool_beside(a.pkgtool))
    with drive.Session(a.build_dir, locale="C.UTF-8", pictures=refs) as s:
        b = Bench(a, s)
        for n in range(a.rounds):
            (b.ours_only if a.ours_only else b.round)(n)
        b.report()


if __name__ == "__main__":
    main()
