"""Drawing with ImageMagick: a Canvas collects drawing steps (MVG shapes in
plain colours, shapes filled or stroked with a gradient, blurred glows) and
renders them in one `convert` run.

Gradients are computed here and handed to ImageMagick as raw images masked
by the shape, since the gradients of MVG itself ignore inner stops and tile
radial fills."""

import math
import os
import shutil
import tempfile

from artlib import Img, font, mvg_text, run_convert


def n(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def pt(p):
    return "%s,%s" % (n(p[0]), n(p[1]))


def parse_colour(c):
    c = c.lstrip("#")
    if len(c) == 6:
        c += "ff"
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4, 6))


class Gradient:
    def __init__(self, stops):
        self.stops = [(float(o), parse_colour(c)) for o, c in stops]
        self.lut = [self._at(i / 1023) for i in range(1024)]

    def _at(self, t):
        s = self.stops
        if t <= s[0][0]:
            return s[0][1]
        for (o0, c0), (o1, c1) in zip(s, s[1:]):
            if t <= o1:
                f = 0 if o1 == o0 else (t - o0) / (o1 - o0)
                return tuple(int(round(a + (b - a) * f)) for a, b in zip(c0, c1))
        return s[-1][1]

    def colour(self, x, y):
        t = min(1.0, max(0.0, self.t(x + 0.5, y + 0.5)))
        return self.lut[int(t * 1023 + 0.5)]

    def raw(self, w, h):
        out = bytearray(w * h * 4)
        o = 0
        for y in range(h):
            for x in range(w):
                out[o:o + 4] = bytes(self.colour(x, y))
                o += 4
        return bytes(out)


class Linear(Gradient):
    def __init__(self, p1, p2, stops):
        super().__init__(stops)
        self.p1 = p1
        dx, dy = p2[0] - p1[0], p2[1] - p1[1]
        l2 = dx * dx + dy * dy or 1.0
        self.d = (dx / l2, dy / l2)

    def t(self, x, y):
        return (x - self.p1[0]) * self.d[0] + (y - self.p1[1]) * self.d[1]


class Radial(Gradient):
    """Radial gradient of an end circle (centre, radius) seen from a focal
    point inside it, as in SVG."""

    def __init__(self, centre, radius, stops, focus=None):
        super().__init__(stops)
        self.c, self.r = centre, float(radius)
        self.f = focus or centre

    def t(self, x, y):
        fx, fy = self.f
        cx, cy = self.c[0] - fx, self.c[1] - fy
        px, py = x - fx, y - fy
        # smallest t > 0 with |p - t*c| = t*r
        a = cx * cx + cy * cy - self.r * self.r
        b = px * cx + py * cy
        cc = px * px + py * py
        if abs(a) < 1e-9:
            return cc / (2 * b) if b else 0.0
        disc = b * b - a * cc
        if disc < 0:
            return 1.0
        return (b - math.sqrt(disc)) / a


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.steps = []

    # -- steps
    def mvg(self, s):
        if self.steps and self.steps[-1][0] == "mvg":
            self.steps[-1] = ("mvg", self.steps[-1][1] + s)
        else:
            self.steps.append(("mvg", s))

    def shape(self, body, fill="none", stroke="none", width=1.0, extra=""):
        """A shape in colours ('#rrggbb', '#rrggbbaa', 'none') or gradients."""
        if isinstance(fill, Gradient):
            self.steps.append(("grad", fill, _ctx(body, "white", "none", 0, extra)))
            fill = "none"
        if isinstance(stroke, Gradient):
            self.steps.append(("grad", stroke, _ctx(body, "none", "white", width, extra)))
            stroke = "none"
        if fill != "none" or stroke != "none":
            self.mvg(_ctx(body, fill, stroke, width, extra))

    def text(self, x, y, s, face, size, fill="#000000", stroke="none", width=0.0, spacing=0.0):
        """A line of text with its pen origin at (x, y) on the baseline."""
        extra = "font '%s'\nfont-size %s\nkerning %s\n" % (font(face), n(size), n(spacing))
        self.shape("text %s %s" % (pt((x, y)), mvg_text(s)), fill, stroke, width, extra)

    def clip(self, body):
        """Keeps what is drawn so far only inside the shape `body`."""
        self.steps.append(("clip", _ctx(body, "white", "none", 0, "")))

    def glow(self, canvas_steps, sigma):
        """Blurred copy of the steps of another canvas (a soft glow or shadow)."""
        self.steps.append(("blur", canvas_steps.steps, sigma))

    # -- rendering
    def render(self):
        tmp = tempfile.mkdtemp(prefix="art")
        try:
            args = ["-size", "%dx%d" % (self.w, self.h), "xc:none"]
            args += self._args(self.steps, tmp)
            args += ["-depth", "8", "rgba:-"]
            return Img(self.w, self.h, run_convert(args))
        finally:
            shutil.rmtree(tmp)

    def _args(self, steps, tmp):
        size = "%dx%d" % (self.w, self.h)
        args = []
        for step in steps:
            if step[0] == "mvg":
                args += ["-draw", step[1]]
            elif step[0] == "grad":
                _, grad, mask = step
                name = os.path.join(tmp, "g%d.rgba" % len(os.listdir(tmp)))
                with open(name, "wb") as f:
                    f.write(grad.raw(self.w, self.h))
                args += ["(", "-size", size, "-depth", "8", "rgba:" + name,
                         "(", "-size", size, "xc:none", "-draw", mask, ")",
                         "-compose", "DstIn", "-composite", ")",
                         "-compose", "Over", "-composite"]
            elif step[0] == "clip":
                args += ["(", "-size", size, "xc:none", "-draw", step[1], ")",
                         "-compose", "DstIn", "-composite", "-compose", "Over"]
            else:
                _, sub, sigma = step
                args += ["(", "-size", size, "xc:none"] + self._args(sub, tmp) + [
                    "-channel", "RGBA", "-blur", "0x%g" % sigma, "+channel", ")",
                    "-compose", "Over", "-composite"]
        return args


def _ctx(body, fill, stroke, width, extra):
    return ("push graphic-context\nstroke-linecap round\nstroke-linejoin round\n"
            "fill '%s'\nstroke '%s'\nstroke-width %s\n%s%s\npop graphic-context\n"
            % (fill, stroke, n(width), extra, body))


# -- shape bodies

def rrect(x0, y0, x1, y1, r):
    return "roundrectangle %s %s %s,%s" % (pt((x0, y0)), pt((x1, y1)), n(r), n(r))


def rect(x0, y0, x1, y1):
    return "rectangle %s %s" % (pt((x0, y0)), pt((x1, y1)))


def circle(cx, cy, r):
    return "circle %s %s" % (pt((cx, cy)), pt((cx, cy + r)))


def ellipse(cx, cy, rx, ry, a0=0, a1=360):
    return "ellipse %s %s %s,%s" % (pt((cx, cy)), pt((rx, ry)), n(a0), n(a1))


def polygon(points):
    return "polygon " + " ".join(pt(p) for p in points)


def polyline(points):
    return "polyline " + " ".join(pt(p) for p in points)


def line(p1, p2):
    return "line %s %s" % (pt(p1), pt(p2))


def path(d):
    return "path '%s'" % d
