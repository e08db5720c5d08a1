"""Bitmaps of the other pages: the two flags of the language page and the
pictures of the install finished, uninstall finished and uninstall question
pages (a background each and a message overlay per language)."""

import math

from artlib import Img, Indexed, draw_over, quantize, text_width
from mvg import Canvas, Linear, Radial, circle, ellipse, line, path, polygon, rect, rrect
from robot import NAVY, Robot

BOLD = "DejaVuSans-Bold"
SANS = "DejaVuSans"
OBLIQUE = "DejaVuSans-Oblique"
ROYAL = "#1c46c8"


# ---------------------------------------------------------------- flags

def wave(flat, height, amplitude=1.4, length=46.0, phase=0.6, light=0.13):
    """Lays a flat flag on a gentle wave in a picture of `height` rows:
    columns shift up and down and are lit by their slope."""
    w = flat.w
    out = Img(w, height)
    for x in range(w):
        a = 2 * math.pi * x / length + phase
        dy = amplitude * math.sin(a) + (height - flat.h) / 2
        gain = 1.0 + light * math.cos(a)
        for y in range(height):
            sy = y - dy
            y0 = int(math.floor(sy))
            f = sy - y0
            acc = [0.0] * 4
            for yy, k in ((y0, 1 - f), (y0 + 1, f)):
                if 0 <= yy < flat.h and k > 0:
                    o = (yy * w + x) * 4
                    a_ = flat.data[o + 3] * k
                    for c in range(3):
                        acc[c] += flat.data[o + c] * a_
                    acc[3] += a_
            o = (y * w + x) * 4
            if acc[3] > 0:
                out.data[o:o + 4] = bytes([min(255, int(acc[c] / acc[3] * gain + 0.5)) for c in range(3)]
                                          + [min(255, int(acc[3] + 0.5))])
    return out


def czech_flag():
    w, h, fh = 64, 43, 40
    cv = Canvas(w, fh)
    cv.shape(rect(0, 0, w, fh / 2), fill="#ffffff")
    cv.shape(rect(0, fh / 2, w, fh), fill="#d7141a")
    cv.shape(polygon([(0, 0), (w / 2, fh / 2), (0, fh)]), fill="#11457e")
    cv.shape(rect(0.5, 0.5, w - 0.5, fh - 0.5), stroke="#3a3a3a", width=1)
    return quantize(wave(cv.render(), h), threshold=96)


def union_flag():
    w, h, fh = 64, 34, 31
    sx, sy = w / 60.0, fh / 30.0

    def p(x, y):
        return (x * sx, y * sy)

    cv = Canvas(w, fh)
    cv.shape(rect(0, 0, w, fh), fill="#012169")
    corners = [(0, 0), (60, 0), (60, 30), (0, 30)]
    centre = (30, 15)
    for cx, cy in corners:
        cv.shape(line(p(*centre), p(cx, cy)), stroke="#ffffff", width=6 * sy, extra="stroke-linecap square\n")
    # the red saltire, counterchanged: each arm is shifted to the same side
    # going round, white uppermost in the hoist and red uppermost in the fly
    for cx, cy in corners:
        dx, dy = cx - centre[0], cy - centre[1]
        ln = math.hypot(dx, dy)
        nx, ny = dy / ln, -dx / ln
        a = (centre[0] + nx * 1.0, centre[1] + ny * 1.0)
        b = (cx + nx * 1.0 + dx / ln * 3, cy + ny * 1.0 + dy / ln * 3)
        cv.shape(line(p(*a), p(*b)), stroke="#c8102e", width=2 * sy, extra="stroke-linecap butt\n")
    cv.shape(rect(*p(25, 0), *p(35, 30)), fill="#ffffff")
    cv.shape(rect(*p(0, 10), *p(60, 20)), fill="#ffffff")
    cv.shape(rect(*p(27, 0), *p(33, 30)), fill="#c8102e")
    cv.shape(rect(*p(0, 12), *p(60, 18)), fill="#c8102e")
    cv.shape(rect(0.5, 0.5, w - 0.5, fh - 0.5), stroke="#3a3a3a", width=1)
    return quantize(wave(cv.render(), h, amplitude=1.2), threshold=96)


# ---------------------------------------------------------------- page pictures

W, H = 504, 300
PANEL = (12, 200, 492, 290)        # the text panel of the two finished pages
DONE_OVERLAY_H = 104               # rows 196 to 299 hold the panel's texts

MESSAGES = {
    "done": (("Instalace byla úspěšně dokončena.", "Přejeme mnoho hezkých chvil strávených s Vimo."),
             ("The installation was successfully completed.",
              "We wish you many pleasure moments spend with Tovan.")),
    "removed": (("Odinstalování bylo úspěšně dokončeno.", "Těšíme se zase někdy na další spolupráci."),
                ("The uninstall was successfuly completed.",
                 "We have pleasure of further cooperation at some time again.")),
    "ask": ((("Opravdu chcete", "aplikaci Vimo", "odinstalovat?"),
             "Stiskem tlačítka 'Dokončit' zahájíte odinstalování."),
            (("Do you really want", "to uninstall the", "Tovan application?"),
             "You will start uninstalling by pressing the 'Finish' button.")),
}
ASK_FIRST = ("Opravdu chcete aplikaci Vimo odinstalovat?",
             "Do you really want to uninstall the Tovan application?")


def card(cv, sky):
    """The rounded card every page picture sits on, filled with a sky."""
    cv.shape(rrect(1, 1, W - 2, H - 2, 16), fill=sky)


def panel(cv, box):
    x0, y0, x1, y1 = box
    cv.shape(rrect(x0 + 2, y0 + 3, x1 + 2, y1 + 3, 10), fill="#00000030")
    cv.shape(rrect(x0, y0, x1, y1, 10), fill="#ffffff", stroke="#7d96d0", width=1.2)


def hills(cv, y, colours):
    """Two rolling hills along the bottom of the illustration."""
    far, near = colours
    cv.shape(path("M 0,%d C 90,%d 170,%d 260,%d S 430,%d 504,%d L 504,300 L 0,300 Z"
                  % (y - 8, y - 40, y - 6, y - 20, y - 48, y - 26)), fill=far)
    cv.shape(path("M 0,%d C 120,%d 210,%d 330,%d S 470,%d 504,%d L 504,300 L 0,300 Z"
                  % (y + 6, y - 34, y + 10, y - 2, y + 8, y - 6)), fill=near)


class Rand:
    """A fixed pseudo-random sequence, so that the scattering is the same
    every run."""

    def __init__(self, seed):
        self.s = seed

    def __call__(self):
        self.s = (self.s * 1103515245 + 12345) & 0x7FFFFFFF
        return self.s / 0x7FFFFFFF


CONFETTI = ("#ff3020", "#ffc800", "#20c040", "#2080ff", "#ff40c0", "#ff8000", "#8040ff")


def confetti(cv, rnd, count, box):
    x0, y0, x1, y1 = box
    for k in range(count):
        x, y = x0 + rnd() * (x1 - x0), y0 + rnd() * (y1 - y0)
        a = rnd() * math.pi
        l, t = 3 + rnd() * 3, 1.6 + rnd() * 1.2
        c, s = math.cos(a), math.sin(a)
        pts = [(x + c * l - s * t, y + s * l + c * t), (x - c * l - s * t, y - s * l + c * t),
               (x - c * l + s * t, y - s * l - c * t), (x + c * l + s * t, y + s * l - c * t)]
        cv.shape(polygon(pts), fill=CONFETTI[k % len(CONFETTI)])


def sparkle(cv, x, y, r, colour="#ffffff", edge=NAVY):
    k = r * 0.22
    pts = [(x, y - r), (x + k, y - k), (x + r, y), (x + k, y + k), (x, y + r), (x - k, y + k),
           (x - r, y), (x - k, y - k)]
    cv.shape(polygon(pts), fill=colour, stroke=edge, width=0.9)


def done_background():
    cv = Canvas(W, H)
    card(cv, Linear((0, 0), (0, 200), [(0, "#6ea4ff"), (1, "#d4e6ff")]))
    hills(cv, 196, ("#7ad07a", "#3cae4c"))
    rnd = Rand(5741)
    confetti(cv, rnd, 46, (20, 14, 484, 120))
    # the robot cheers on the left, a big tick on the right
    cv.shape(ellipse(118, 192, 52, 7), fill="#00000040")
    Robot(48, 36, 1.12, "cheer").draw(cv)
    cx, cy, r = 372, 104, 58
    cv.shape(circle(cx + 3, cy + 4, r), fill="#00000040")
    cv.shape(circle(cx, cy, r), fill=Radial((cx, cy), r + 2, [(0, "#8cff7a"), (0.6, "#24c83c"), (1, "#0a7a28")],
                                            focus=(cx - 20, cy - 24)), stroke=NAVY, width=2.5)
    cv.shape(circle(cx, cy, r - 7), stroke="#ffffff90", width=2)
    tick = "M %d,%d L %d,%d L %d,%d" % (cx - 30, cy + 2, cx - 9, cy + 24, cx + 30, cy - 22)
    cv.shape(path(tick), stroke=NAVY, width=17)
    cv.shape(path(tick), stroke="#ffffff", width=11)
    for (x, y, s) in ((262, 40, 7), (452, 170, 6), (300, 150, 5), (452, 36, 5)):
        sparkle(cv, x, y, s, "#fff27a")
    panel(cv, PANEL)
    card_edge(cv)
    return quantize(cv.render(), threshold=128, dither=0.5)


def removed_background():
    cv = Canvas(W, H)
    card(cv, Linear((0, 0), (0, 200), [(0, "#5a64d8"), (0.55, "#d08cc8"), (1, "#ffc880")]))
    # setting sun behind the hills
    cv.shape(circle(380, 176, 46), fill=Radial((380, 176), 58, [(0, "#fffbe0"), (0.55, "#ffe070"), (1, "#ffa040")]))
    for (x, y, s) in ((60, 30, 4), (150, 22, 3), (240, 44, 3.5), (300, 18, 3), (470, 32, 4), (420, 60, 3)):
        sparkle(cv, x, y, s, "#ffffff", edge="#5a64d8")
    hills(cv, 196, ("#6a8ad8", "#3a5ab0"))
    cv.shape(ellipse(148, 193, 52, 7), fill="#00000040")
    Robot(78, 36, 1.12, "bye").draw(cv)
    for d in ("M 222,62 Q 228,70 226,80", "M 230,56 Q 238,68 235,82"):
        cv.shape(path(d), stroke=NAVY, width=2)
    panel(cv, PANEL)
    card_edge(cv)
    return quantize(cv.render(), threshold=128, dither=0.5)


def ask_background():
    cv = Canvas(W, H)
    card(cv, Linear((0, 0), (0, 230), [(0, "#8cb8ff"), (1, "#e4eeff")]))
    hills(cv, 222, ("#7ad07a", "#3cae4c"))
    # thought bubble with a question mark above the robot
    for (x, y, r) in ((142, 64, 4), (154, 50, 6)):
        cv.shape(circle(x, y, r), fill="#ffffff", stroke=NAVY, width=1.5)
    cv.shape(ellipse(184, 30, 28, 22), fill="#ffffff", stroke=NAVY, width=2)
    cv.text(172, 47, "?", BOLD, 40, fill=NAVY, stroke=NAVY, width=3)
    cv.text(172, 47, "?", BOLD, 40, fill=Linear((0, 12), (0, 47), [(0, "#fff07a"), (0.55, "#ffc020"), (1, "#ff8a00")]))
    cv.shape(ellipse(84, 218, 50, 7), fill="#00000040")
    Robot(16, 66, 1.12, "think").draw(cv)
    panel(cv, (12, 236, 492, 290))
    card_edge(cv)
    return quantize(cv.render(), threshold=128, dither=0.5)


def card_edge(cv):
    cv.clip(rrect(1, 1, W - 2, H - 2, 16))
    cv.shape(rrect(1, 1, W - 2, H - 2, 16), stroke=NAVY, width=2)


def fit_size(text, face, width, largest, smallest=12):
    size = largest
    while size > smallest:
        l, r = text_width(text, face, size)
        if r - l <= width:
            break
        size -= 0.5
    return size


def overlay(background, draw, height):
    """The message overlay: the texts drawn over the background picture,
    kept only where they change it and cut to the bottom `height` rows."""
    cv = Canvas(W, H)
    draw(cv)
    base = Indexed(W, H, background.data)
    draw_over(base, cv.render())
    top = H - height
    out = Indexed(W, height)
    for y in range(height):
        for x in range(W):
            v = base.get(x, top + y)
            if v != background.get(x, top + y):
                out.data[y * W + x] = v
    for y in range(top):
        assert all(base.get(x, y) == background.get(x, y) for x in range(W)), "message above its overlay"
    return out


def centred(cv, text, face, size, x_mid, y, fill):
    l, r = text_width(text, face, size)
    cv.text(x_mid - (r - l) / 2 - l, y, text, face, size, fill=fill)


def done_overlay(background, first, second):
    inner = PANEL[2] - PANEL[0] - 28

    def draw(cv):
        mid = (PANEL[0] + PANEL[2]) / 2
        centred(cv, first, BOLD, fit_size(first, BOLD, inner, 21), mid, 238, NAVY)
        centred(cv, second, OBLIQUE, fit_size(second, OBLIQUE, inner, 14), mid, 268, ROYAL)
    return overlay(background, draw, DONE_OVERLAY_H)


def ask_overlay(background, lines, second):
    def draw(cv):
        size = min(fit_size(t, BOLD, 270, 26) for t in lines)
        for k, t in enumerate(lines):
            centred(cv, t, BOLD, size, 356, 104 + k * (size + 8), NAVY)
        centred(cv, second, OBLIQUE, fit_size(second, OBLIQUE, 452, 14), 252, 268, ROYAL)
    return overlay(background, draw, H)


def make_all(only=None):
    want = (lambda *ids: only is None or any(i in only for i in ids))
    out = {}
    if want(587):
        out[587] = czech_flag()
    if want(588):
        out[588] = union_flag()
    if want(574, 662, 658):
        bg = done_background()
        out[574] = bg
        for i, (first, second) in zip((662, 658), MESSAGES["done"]):
            out[i] = done_overlay(bg, first, second)
    if want(580, 663, 659):
        bg = removed_background()
        out[580] = bg
        for i, (first, second) in zip((663, 659), MESSAGES["removed"]):
            out[i] = done_overlay(bg, first, second)
    if want(581, 660, 661):
        bg = ask_background()
        out[581] = bg
        for i, (lines, second), whole in zip((660, 661), MESSAGES["ask"], ASK_FIRST):
            assert " ".join(lines) == whole
            out[i] = ask_overlay(bg, lines, second)
    if only is not None:
        out = {i: p for i, p in out.items() if i in only}
    return out
