"""Bitmaps of the menu page: mascot, banner, version digits, bar, the maker's
logo, block and badge, bullets, captions, highlight frame, notes and the
turning star."""

import math

from artlib import PALETTE, TRANSPARENT, Mapper, quantize, text_width
from mvg import Canvas, Linear, Radial, circle, line, parse_colour, path, polygon, rrect
from robot import NAVY, Robot

BOLD = "DejaVuSans-Bold"
SANS = "DejaVuSans"
COND = "DejaVuSansCondensed"
COND_BOLD = "DejaVuSansCondensed-Bold"

GOLD = [(0, "#fff07a"), (0.55, "#ffc020"), (1, "#ff8a00")]


# ---------------------------------------------------------------- mascot

def mascot():
    cv = Canvas(130, 133)
    Robot(0, 0, 1.0, "wave").draw(cv)
    for d in ("M 3,34 Q 0.5,40 2,46", "M 8,30 Q 5,37 6.5,44"):
        cv.shape(path(d), stroke=NAVY, width=1.5)
    return quantize(cv.render(), dither=0.3)


# ---------------------------------------------------------------- bullets

def bullet(lit):
    c = 14
    cv = Canvas(28, 28)
    if lit:
        body = [(0, "#fffbd8"), (0.3, "#ffe040"), (0.7, "#ff9000"), (1, "#b84000")]
        ring = "#6a2800"
    else:
        body = [(0, "#ffffff"), (0.3, "#d4def4"), (0.75, "#7f92bf"), (1, "#3c4c78")]
        ring = NAVY
    cv.shape(circle(c, c, 9.5), fill=Radial((c, c), 10.5, body, focus=(c - 3.5, c - 4)), stroke=ring, width=1.6)
    cv.shape(circle(c - 3.2, c - 3.8, 2.2), fill="#ffffffd0")
    return quantize(cv.render(), threshold=48)


# ---------------------------------------------------------------- captions

CAPTIONS = {   # item: (Czech, English)
    0: ("Instalovat", "Install"),
    1: ("Přidat/odebrat", "Add/Remove"),
    2: ("Odinstalovat", "Uninstall"),
    3: ("Konec", "Quit"),
}

# (item, language) -> (normal, highlighted) ids, enabled and grey looks.
CAPTION_IDS = {
    (0, "cs"): {"enabled": (615, 616), "grey": (617, 609)},
    (0, "en"): {"enabled": (640, 641), "grey": (642, 643)},
    (1, "cs"): {"enabled": (618, 610), "grey": (611, 612)},
    (1, "en"): {"enabled": (653, 634), "grey": (635, 636)},
    (2, "cs"): {"enabled": (622, 620), "grey": (621, 619)},
    (2, "en"): {"enabled": (649, 650), "grey": (652, 633)},
    (3, "cs"): {"enabled": (613, 614)},
    (3, "en"): {"enabled": (638, 639)},
}

CAPTION_FONT, CAPTION_SIZE, CAPTION_H, CAPTION_BASE = BOLD, 17, 23, 17


def caption_pair(label, grey):
    """The normal and the highlighted caption of one item, of equal size. The
    highlighted one is drawn over the normal one, so it covers it."""
    left, right = text_width(label, CAPTION_FONT, CAPTION_SIZE)
    width = max(65, right - left + 8)
    x = 3 - left
    y = CAPTION_BASE
    normal = Canvas(width, CAPTION_H)
    normal.text(x + 1, y + 1, label, CAPTION_FONT, CAPTION_SIZE, fill="#ffffff")
    normal.text(x, y, label, CAPTION_FONT, CAPTION_SIZE, fill="#8a8a8a" if grey else NAVY)
    lit = Canvas(width, CAPTION_H)
    if grey:
        fill = Linear((0, y - 13), (0, y), [(0, "#ffffff"), (1, "#b4b4b4")])
        edge = "#6e6e6e"
    else:
        fill = Linear((0, y - 13), (0, y), GOLD)
        edge = NAVY
    lit.text(x + 1, y + 1, label, CAPTION_FONT, CAPTION_SIZE, fill=edge, stroke=edge, width=2.6)
    lit.text(x, y, label, CAPTION_FONT, CAPTION_SIZE, fill=edge, stroke=edge, width=2.6)
    lit.text(x, y, label, CAPTION_FONT, CAPTION_SIZE, fill=fill)
    n = quantize(normal.render())
    h = quantize(lit.render())
    cover(h, n)
    return n, h


def cover(top, under):
    """Makes `top` opaque wherever `under` is, so drawing it hides `under`."""
    for i, v in enumerate(under.data):
        if v != TRANSPARENT and top.data[i] == TRANSPARENT:
            top.data[i] = 215 if v != 212 else 213


def captions():
    out = {}
    for (item, lang), looks in CAPTION_IDS.items():
        label = CAPTIONS[item][0 if lang == "cs" else 1]
        for look, (normal_id, lit_id) in looks.items():
            out[normal_id], out[lit_id] = caption_pair(label, look == "grey")
    return out


# ---------------------------------------------------------------- highlight frame and notes

FRAME_W, FRAME_H = 300, 45
FRAME_OUTER, FRAME_BAND = 5.0, 3.0


def frame():
    cv = Canvas(FRAME_W, FRAME_H)
    body = rrect(2.5, 2.5, FRAME_W - 3.5, FRAME_H - 3.5, 17)
    cv.shape(body, stroke=NAVY, width=FRAME_OUTER)
    cv.shape(body, stroke=Linear((0, 0), (0, FRAME_H), GOLD), width=FRAME_BAND)
    return quantize(cv.render())


# Note texts as the lines they are drawn on; item -> (Czech, English).
NOTES = {
    0: (["Nainstaluje", "aplikaci Vimo"], ["Installs the", "Tovan application"]),
    1: (["Přidá nebo odebere", "nainstalované", "části"], ["Adds or removes", "installed parts"]),
    2: (["Odinstaluje", "aplikaci Vimo"], ["Uninstalls the", "Tovan application"]),
    3: (["Ukončí", "instalátor"], ["Quits the", "installator"]),
}
NOTE_IDS = {0: (632, 644), 1: (630, 645), 2: (631, 646), 3: (629, 647)}
# Note bottoms and highlight frame bottoms of the four items (picture rows
# from the bottom); the connector meets the frame at its middle.
NOTE_Y = {0: 157, 1: 99, 2: 58, 3: 13}
FRAME_Y = {0: 161, 1: 111, 2: 61, 3: 11}

NOTE_FONT, NOTE_SIZE, NOTE_LINE = COND, 11, 13
NOTE_LEAD = 10          # connector length before the box
NOTE_PAD = 7


def note(lines, connector):
    """`connector`: row of the connector, counted from the bottom."""
    widths = [text_width(t, NOTE_FONT, NOTE_SIZE) for t in lines]
    inner = max(r - l for l, r in widths)
    box_w = inner + 2 * NOTE_PAD
    width = max(114, NOTE_LEAD + box_w + 3)
    box_w = width - NOTE_LEAD - 3
    assert width <= 131, lines
    box_h = NOTE_LINE * len(lines) + 10
    # box centred on the connector where it fits; 3 rows below for the shadow
    bottom = max(3, connector - box_h // 2)
    height = max(41, bottom + box_h)
    assert height <= 65, lines
    top = height - bottom - box_h            # top row of the box, top-down
    cy = height - 1 - connector              # connector row, top-down
    cv = Canvas(width, height)
    shadow = Canvas(width, height)
    shadow.shape(rrect(NOTE_LEAD + 3, top + 3, NOTE_LEAD + box_w + 2, top + box_h + 2, 6), fill="#00000060")
    cv.glow(shadow, 1.0)
    # connector: continues the highlight frame's band
    cv.shape(line((0, cy), (NOTE_LEAD + 2, cy)), stroke=NAVY, width=FRAME_OUTER, extra="stroke-linecap butt\n")
    cv.shape(line((0, cy), (NOTE_LEAD + 2, cy)), stroke="#ffc020", width=FRAME_BAND, extra="stroke-linecap butt\n")
    cv.shape(rrect(NOTE_LEAD + 0.5, top + 0.5, NOTE_LEAD + box_w - 0.5, top + box_h - 0.5, 6),
             fill="#ffffe6", stroke=NAVY, width=1.2)
    text_h = NOTE_LINE * len(lines)
    y = top + (box_h - text_h) / 2 + 9.5
    for t, (l, r) in zip(lines, widths):
        x = NOTE_LEAD + (box_w - (r - l)) / 2 - l
        cv.text(x, y, t, NOTE_FONT, NOTE_SIZE, fill=NAVY)
        y += NOTE_LINE
    return quantize(cv.render())


def notes():
    out = {}
    for item, langs in NOTES.items():
        connector = FRAME_Y[item] + FRAME_H // 2 - NOTE_Y[item]
        for lines, i in zip(langs, NOTE_IDS[item]):
            out[i] = note(lines, connector)
    return out


# ---------------------------------------------------------------- banner and version digits

BANNER_W, BANNER_H = 420, 150
# The version digits are drawn over the banner at these banner pixels
# (columns 326 to 369, rows 39 to 54 from the top): a plate sits there.
PLATE = (262, 31, 380, 62)
PLATE_COLOUR = "#16244f"
DIGIT_COLOUR = "#ffffff"
WELCOME = ("Vítejte v instalaci aplikace", "Welcome to the installation of")
PRODUCT = ("Vimo", "Tovan")
VERSION_LABEL = ("verze", "version")
TAGLINE = ("Tvořte vlastní programy a hry!", "Create your own programs and games!")


def sparkle(cv, x, y, r, colour="#ffffff"):
    k = r * 0.22
    pts = [(x, y - r), (x + k, y - k), (x + r, y), (x + k, y + k), (x, y + r), (x - k, y + k),
           (x - r, y), (x - k, y - k)]
    cv.shape(polygon(pts), fill=colour, stroke=NAVY, width=0.9)


def banner(lang):
    li = 0 if lang == "cs" else 1
    cv = Canvas(BANNER_W, BANNER_H)
    # welcome line
    cv.text(12, 24, WELCOME[li], BOLD, 17, fill=NAVY)
    # product name: extruded, outlined, gold
    size = 78
    name = PRODUCT[li]
    base = 113
    x0 = 10
    for k in range(6, 0, -1):
        cv.text(x0 + k, base + k, name, BOLD, size, fill="#0d1a40", stroke="#0d1a40", width=5)
    cv.text(x0, base, name, BOLD, size, fill=NAVY, stroke=NAVY, width=6)
    cv.text(x0, base, name, BOLD, size, fill=Linear((0, base - 57), (0, base), GOLD))
    cv.text(x0, base, name, BOLD, size, fill="none", stroke="#ffffff80", width=1.0)
    # version plate
    l, t, r, b = PLATE
    cv.shape(rrect(l + 2, t + 2, r + 2, b + 2, 12), fill="#0000004a")
    cv.shape(rrect(l, t, r, b, 12), fill=PLATE_COLOUR, stroke="#ffc020", width=2)
    label = VERSION_LABEL[li]
    lw = text_width(label, BOLD, 13)
    cv.text(322 - (lw[1] - lw[0]) - lw[0], 52, label, BOLD, 13, fill="#ffd84a")
    # tagline
    tw = text_width(TAGLINE[li], "DejaVuSans-BoldOblique", 14)
    cv.text(BANNER_W - 10 - tw[1], 142, TAGLINE[li], "DejaVuSans-BoldOblique", 14, fill="#1c46c8")
    # sparkles around the name
    for (x, y, r) in ((302, 84, 7), (330, 101, 4.5), (355, 78, 5.5)):
        sparkle(cv, x, y, r, "#ffe45c")
    return quantize(cv.render())


DIGITS = "0123456789."


def digits():
    """Digit strip: 0 to 9 and a full stop in 12-pixel cells, drawn for the
    version plate of the banner (their edges are smoothed against it)."""
    cv = Canvas(132, 16)
    for i, ch in enumerate(DIGITS):
        l, r = text_width(ch, BOLD, 15)
        if ch == ".":
            # centred between two digits: the next digit's cell overlaps
            # this cell's right third
            x = 12 * i + 4.5 - (r - l) / 2 - l
        else:
            x = 12 * i + (11 - (r - l)) / 2 - l
        cv.text(x, 13, ch, BOLD, 15, fill=DIGIT_COLOUR)
    img = cv.render()
    plate = parse_colour(PLATE_COLOUR)[:3]
    return quantize(img, background=plate, threshold=24)


# ---------------------------------------------------------------- bar

def bar():
    cv = Canvas(608, 6)
    cv.shape(rrect(0.5, 0.5, 607.5, 5.5, 2.5),
             fill=Linear((0, 0.5), (0, 5.5), [(0, "#a8c0ff"), (0.35, "#3a6cf0"), (1, "#10266c")]))
    cv.shape(rrect(0.5, 0.5, 607.5, 5.5, 2.5), stroke=NAVY, width=1)
    return quantize(cv.render())


# ---------------------------------------------------------------- maker's logo, block and badge

MAKER = "Halvick"


def emblem(cv, x, y, s):
    """The maker's emblem: a blue rounded square with a white H and a gold
    corner swoosh, s pixels high, top left at (x, y)."""
    cv.shape(rrect(x + 0.5, y + 0.5, x + s - 0.5, y + s - 0.5, s * 0.22),
             fill=Linear((x, y), (x + s, y + s), [(0, "#5b8cff"), (1, "#142c86")]), stroke=NAVY, width=1)
    k = s / 24.0
    bar_w = 3.6 * k
    cv.shape(rrect(x + 6 * k, y + 5 * k, x + 6 * k + bar_w, y + 19 * k, 0.8 * k), fill="#ffffff")
    cv.shape(rrect(x + 14.4 * k, y + 5 * k, x + 14.4 * k + bar_w, y + 19 * k, 0.8 * k), fill="#ffffff")
    cv.shape(rrect(x + 6 * k, y + 10.6 * k, x + 18 * k, y + 13.4 * k, 0.5 * k), fill="#ffffff")
    cv.shape(path("M %.2f,%.2f Q %.2f,%.2f %.2f,%.2f" % (x + 3 * k, y + 21.5 * k, x + 13 * k, y + 16.5 * k,
                                                       x + 21.5 * k, y + 3 * k)),
             stroke="#ffc020", width=1.6 * k)


def logo():
    cv = Canvas(80, 27)
    emblem(cv, 1, 1, 25)
    cv.text(30, 14, MAKER, BOLD, 12, fill=NAVY)
    cv.text(30.5, 24, "SOFTWARE", COND_BOLD, 7.5, fill="#1c46c8", spacing=0.9)
    return quantize(cv.render(), threshold=40)


BLOCK = (("Vývoj a distribuce", "Halvick Software", "Všechna práva vyhrazena."),
         ("Developed and published by", "Halvick Software", "All rights reserved."))


def block(lang):
    lines = BLOCK[0 if lang == "cs" else 1]
    cv = Canvas(182, 80)
    # the panel ends left of the highlight frames (picture column 173)
    cv.shape(rrect(10, 9, 169, 76, 9), fill="#0000003c")
    cv.shape(rrect(7.5, 6.5, 166.5, 73.5, 9), fill="#ffffff", stroke=NAVY, width=1.2)
    centre = 87
    for t, face, size, y, col in ((lines[0], COND, 11, 25, "#30406c"), (lines[1], BOLD, 14, 45, NAVY),
                                  (lines[2], COND, 11, 63, "#30406c")):
        l, r = text_width(t, face, size)
        cv.text(centre - (r - l) / 2 - l, y, t, face, size, fill=col)
    cv.shape(line((32, 52), (142, 52)), stroke="#ffc020", width=1.5)
    return quantize(cv.render())


BADGE = (("Programování", "pro každého"), ("Programming", "for everyone"))


def badge(lang):
    lines = BADGE[0 if lang == "cs" else 1]
    cv = Canvas(184, 75)
    # ribbon behind the seal; it ends left of the highlight frames
    ribbon = [(40, 19), (167, 19), (158, 38.5), (167, 58), (40, 58)]
    cv.shape(polygon([(x + 2, y + 2) for x, y in ribbon]), fill="#0000003c")
    cv.shape(polygon(ribbon), fill=Linear((0, 19), (0, 58), [(0, "#4f82ff"), (1, "#1a3aa0")]),
             stroke=NAVY, width=1.2)
    cv.shape(line((42, 22.5), (161, 22.5)), stroke="#ffffff70", width=1)
    for t, y in zip(lines, (36, 52)):
        l, r = text_width(t, BOLD, 12.5)
        cv.text(106.5 - (r - l) / 2 - l, y, t, BOLD, 12.5, fill="#ffffff")
    # the seal: a serrated gold rosette with a star
    cx, cy, R = 29, 38, 27
    pts = []
    for k in range(44):
        a = math.pi * 2 * k / 44
        rad = R if k % 2 == 0 else R - 3.2
        pts.append((cx + rad * math.cos(a), cy + rad * math.sin(a)))
    cv.shape(polygon([(x + 2, y + 2) for x, y in pts]), fill="#0000003c")
    cv.shape(polygon(pts), fill=Radial((cx, cy), R + 1, GOLD, focus=(cx - 8, cy - 10)), stroke="#7a3c00", width=1.2)
    cv.shape(circle(cx, cy, R - 9), fill=Radial((cx, cy), R - 8, [(0, "#3a6cf0"), (1, "#142c86")], focus=(cx - 6, cy - 8)),
             stroke="#7a3c00", width=1.2)
    star = []
    for k in range(10):
        a = -math.pi / 2 + math.pi * k / 5
        rad = 12.5 if k % 2 == 0 else 5.2
        star.append((cx + rad * math.cos(a), cy + 1 + rad * math.sin(a)))
    cv.shape(polygon(star), fill=Linear((0, cy - 13), (0, cy + 13), GOLD), stroke="#7a3c00", width=1)
    return quantize(cv.render())


# ---------------------------------------------------------------- turning star

STAR_FRAMES = 90
STAR_STRIPS = (627, 624, 625, 626, 623)   # frames 0-17, 18-35, ... in this order


def star_triangles(angle):
    """Faces of a bevelled five-pointed star turned by `angle` about the
    vertical axis: (points on screen, depth, shade 0 to 1)."""
    R, r, h = 18.0, 7.6, 5.5
    rim = []
    for k in range(10):
        a = -math.pi / 2 + math.pi * k / 5
        rad = R if k % 2 == 0 else r
        rim.append((rad * math.cos(a), rad * math.sin(a), 0.0))
    light = (-0.45, -0.55, 0.7)
    ll = math.sqrt(sum(v * v for v in light))
    light = tuple(v / ll for v in light)
    ca, sa = math.cos(angle), math.sin(angle)

    def turn(p):
        x, y, z = p
        return (x * ca + z * sa, y, -x * sa + z * ca)

    faces = []
    for apex_z in (h, -h):
        apex = (0.0, 0.0, apex_z)
        for k in range(10):
            a, b = rim[k], rim[(k + 1) % 10]
            tri = [turn(apex), turn(a), turn(b)]
            u = [tri[1][i] - tri[0][i] for i in range(3)]
            v = [tri[2][i] - tri[0][i] for i in range(3)]
            nrm = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
            if apex_z < 0:
                nrm = [-c for c in nrm]
            ln = math.sqrt(sum(c * c for c in nrm)) or 1.0
            nrm = [c / ln for c in nrm]
            if nrm[2] <= 0.0:
                continue                  # facing away
            diffuse = max(0.0, sum(nrm[i] * light[i] for i in range(3)))
            # mirror highlight towards the viewer
            hv = [light[0], light[1], light[2] + 1.0]
            hl = math.sqrt(sum(c * c for c in hv))
            spec = max(0.0, sum(nrm[i] * hv[i] / hl for i in range(3))) ** 24
            depth = sum(p[2] for p in tri) / 3
            faces.append((tri, depth, 0.28 + 0.72 * diffuse, spec))
    faces.sort(key=lambda f: f[1])
    return faces


# Facet colours: a ramp of golds of the palette, from the darkest facet to
# the glint; the star is mapped onto these and a few greys for its edge.
STAR_RAMP = (47, 46, 45, 44, 50, 62, 240, 212)
STAR_EDGE = 48
STAR_MAPPER = Mapper(allowed=set(STAR_RAMP) | {STAR_EDGE, 39, 213, 214, 215, 216, 217})


def star_colour(shade, spec):
    v = min(1.0, shade * 0.7 + spec * 0.6)
    r, g, b = PALETTE[STAR_RAMP[min(len(STAR_RAMP) - 1, int(v * (len(STAR_RAMP) - 0.01)))]]
    return "#%02x%02x%02x" % (r, g, b)


def star_strip(first):
    cv = Canvas(720, 40)
    edge = "#%02x%02x%02x" % PALETTE[STAR_EDGE]
    for k in range(18):
        f = first + k
        ox, oy = 40 * k + 20, 20
        faces = star_triangles(2 * math.pi * f / STAR_FRAMES)
        outline = [[(ox + p[0], oy + p[1]) for p in tri] for tri, _, _, _ in faces]
        for pts in outline:
            cv.shape(polygon(pts), fill=edge, stroke=edge, width=1.5)
        for pts, (tri, depth, shade, spec) in zip(outline, faces):
            col = star_colour(shade, spec)
            cv.shape(polygon(pts), fill=col, stroke=col, width=0.35)
    return quantize(cv.render(), threshold=56, mapper=STAR_MAPPER)


def stars():
    return {sid: star_strip(18 * k) for k, sid in enumerate(STAR_STRIPS)}


def make_all(only=None):
    makers = {
        599: mascot,
        628: frame,
        597: digits,
        601: bar,
        602: logo,
        600: lambda: banner("cs"),
        648: lambda: banner("en"),
        603: lambda: block("cs"),
        637: lambda: block("en"),
        605: lambda: badge("cs"),
        651: lambda: badge("en"),
        606: lambda: bullet(False),
        607: lambda: bullet(True),
    }
    groups = [captions, notes, stars]
    out = {}
    for i, f in makers.items():
        if only is None or i in only:
            out[i] = f()
    for g in groups:
        made = g()
        out.update({i: p for i, p in made.items() if only is None or i in only})
    return out
