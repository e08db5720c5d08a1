"""The check list of the Wine tests written in Python (the wizard tests and the
tests of the e2e harness's own readers and checks)."""
import contextlib
import sys
import traceback


class Checks:
    """One line per check; a failed check is counted and the test goes on, so a
    run names every fault it meets. A scene that breaks off (a page that does not
    come) counts as one failure and the next scene starts afresh."""

    def __init__(self):
        self.failures = []

    def __call__(self, what, ok, detail=""):
        print(("ok: " if ok else "FAIL: ") + what + ("" if ok or not detail else " (%s)" % detail), flush=True)
        if not ok:
            self.failures.append(what)
        return ok

    def equal(self, what, got, want):
        return self(what, got == want, "got %r, want %r" % (got, want))

    @contextlib.contextmanager
    def scene(self, name):
        print("== " + name, flush=True)
        try:
            yield
        except Exception as e:  # a page that does not come, a control that is not there
            traceback.print_exc()
            self(name + " runs to its end", False, str(e))

    def finish(self):
        if self.failures:
            print("%d checks failed:\n  %s" % (len(self.failures), "\n  ".join(self.failures)), flush=True)
            sys.exit(1)
        print("all checks passed", flush=True)
