#!/usr/bin/env python3
"""Renders every bitmap, the cursor and the icon of the setup program into
one PNG (docs/artwork.png), decoding the committed files with our own RLE8
reader, and composes the wizard pictures the way the program does
(docs/artwork-screens.png).

    python3 tools/art/contact_sheet.py [--bitmaps DIR] [--out DIR]
"""

import argparse
import os
import struct
import sys

sys.dont_write_bytecode = True       # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from artlib import HERE, Img, Indexed, PALETTE, TRANSPARENT, read_bmp, run_convert, font, write_png  # noqa: E402
from menu_art import PLATE_COLOUR  # noqa: E402
from mvg import parse_colour  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SILVER = (192, 192, 192)


class Bitmaps:
    def __init__(self, folder):
        self.folder = folder
        self.cache = {}

    def __call__(self, i):
        if i not in self.cache:
            with open(os.path.join(self.folder, "b%d.bmp" % i), "rb") as f:
                pic, colours, info = read_bmp(f.read())
            self.cache[i] = (pic, colours, info)
        return self.cache[i][0]

    def colours(self, i):
        self(i)
        return self.cache[i][1]

    def ids(self):
        return sorted(int(f[1:-4]) for f in os.listdir(self.folder) if f.startswith("b") and f.endswith(".bmp"))


# ---------------------------------------------------------------- composing as the program does
# Pictures here are top-down; the program counts y from the bottom, so a
# bitmap of height h drawn at (x, y) into a picture of height H has its top
# row at H - y - h.

def draw(target, src, x, y):
    target.paste(src, x, target.h - y - src.h)


def menu_picture(bm, czech, fresh):
    pic = Indexed(608, 384)
    c = lambda cz, en: cz if czech else en          # noqa: E731
    draw(pic, bm(599), 25, 237)
    draw(pic, bm(c(600, 648)), 170, 230)
    digits = bm(597)
    for sx, dx in ((24, 496), (120, 508), (60, 516), (0, 528)):
        cell = Indexed(12, 16, [digits.get(sx + k, r) for r in range(16) for k in range(12)])
        draw(pic, cell, dx, 325)
    draw(pic, bm(601), 0, 213)
    draw(pic, bm(602), 30, 160)
    draw(pic, bm(c(603, 637)), 0, 74)
    draw(pic, bm(c(605, 651)), 0, 0)
    if fresh:
        normal = [c(615, 640), c(611, 635), c(621, 652), c(613, 638)]
        lit = [c(616, 641), c(612, 636), c(619, 633), c(614, 639)]
        enabled = [True, False, False, True]
    else:
        normal = [c(617, 642), c(618, 653), c(622, 649), c(613, 638)]
        lit = [c(609, 643), c(610, 634), c(620, 650), c(614, 639)]
        enabled = [False, True, True, True]
    for k in range(4):
        draw(pic, bm(normal[k]), 230, 172 - 50 * k)
    shadow = Indexed(640, 404)
    for n in range(404):
        r = min(383, (403 - n) * 384 // 404)
        for i in range(640):
            col = min(607, i * 608 // 640)
            if pic.data[(383 - r) * 608 + col] != TRANSPARENT:
                shadow.data[n * 640 + i] = 216
    for k in range(4):
        draw(pic, bm(606), 193, 169 - 50 * k)
    notes = [c(632, 644), c(630, 645), c(631, 646), c(629, 647)]
    note_y = [157, 99, 58, 13]
    highlights = []
    for k in range(4):
        h = Indexed(608, 384, pic.data)
        if enabled[k]:
            draw(h, bm(607), 193, 169 - 50 * k)
        draw(h, bm(lit[k]), 230, 172 - 50 * k)
        draw(h, bm(628), 173, 161 - 50 * k)
        draw(h, bm(notes[k]), 473, note_y[k])
        highlights.append(h)
    return pic, highlights, shadow


def screen(bm, czech, fresh, item=None, pointer=None, star_frame=0):
    """The menu page as DrawScreen shows it; `pointer` is a window position
    for the shadow."""
    pic, highlights, shadow = menu_picture(bm, czech, fresh)
    out = Indexed(608, 384)
    if pointer:
        x, y = pointer
        sx = (640 * x) // 608 - x
        sy = 404 - (404 * y) // 384 + y - 384
        # buffer pixel (j, i) counted from the bottom takes shadow pixel (j + sx, i + sy)
        for i in range(384):
            si = i + sy
            if not 0 <= si < 404:
                continue
            for j in range(608):
                sj = j + sx
                if 0 <= sj < 640:
                    out.data[(383 - i) * 608 + j] = shadow.data[(403 - si) * 640 + sj]
    out.paste(highlights[item] if item is not None else pic, 0, 0)
    strip = star_strip(bm)
    cell = Indexed(40, 40, [strip.get(40 * star_frame + k, r) for r in range(40) for k in range(40)])
    draw(out, cell, 118, 154)
    return out


def star_strip(bm):
    strip = Indexed(3600, 40)
    for k, i in enumerate((627, 624, 625, 626, 623)):
        strip.paste(bm(i), 720 * k, 0)
    return strip


def page_picture(bm, czech, which):
    back, over = {"done": (574, (662, 658)), "removed": (580, (663, 659)), "ask": (581, (660, 661))}[which]
    pic = Indexed(504, 300, bm(back).data)
    draw(pic, bm(over[0] if czech else over[1]), 0, 0)
    return pic


# ---------------------------------------------------------------- sheet layout

def label(text, size=11):
    mvg = "font '%s' font-size %d fill '#16244f' text 2,%d '%s'" % (font("DejaVuSans-Bold"), size, size, text)
    w = 8 + int(len(text) * size * 0.72)
    return Img(w, size + 5, run_convert(["-size", "%dx%d" % (w, size + 5), "xc:none", "-draw", mvg,
                                         "-depth", "8", "rgba:-"]))


def to_img(pic, colours=PALETTE, scale=1, transparent=TRANSPARENT):
    img = Img(pic.w * scale, pic.h * scale)
    for y in range(img.h):
        for x in range(img.w):
            v = pic.data[(y // scale) * pic.w + x // scale]
            r, g, b = colours[v]
            img.data[(y * img.w + x) * 4:(y * img.w + x) * 4 + 4] = bytes(
                (r, g, b, 0 if v == transparent else 255))
    return img


class Sheet:
    def __init__(self, width):
        self.width = width
        self.items = []          # (x, y, Img)
        self.x = self.y = 10
        self.row_h = 0

    def newline(self, gap=14):
        if self.x > 10:
            self.y += self.row_h + gap
        self.x, self.row_h = 10, 0

    def add(self, img, caption):
        cap = label(caption)
        w = max(img.w, cap.w)
        if self.x + w > self.width - 10:
            self.newline()
        self.items.append((self.x, self.y, cap))
        self.items.append((self.x, self.y + cap.h + 1, img))
        self.x += w + 14
        self.row_h = max(self.row_h, cap.h + 1 + img.h)

    def heading(self, text):
        self.newline(20)
        cap = label(text, 15)
        self.items.append((10, self.y, cap))
        self.y += cap.h + 6

    def render(self, path, background=(236, 236, 236)):
        self.newline()
        sheet = Img(self.width, self.y + 4)
        for i in range(0, len(sheet.data), 4):
            sheet.data[i:i + 4] = bytes(background + (255,))
        for x, y, img in self.items:
            sheet.over(img, x, y)
        write_png(path, sheet, background)


PLATE = parse_colour(PLATE_COLOUR)[:3]      # the banner's version plate under the digits


def solid(w, h, rgb):
    img = Img(w, h)
    for i in range(0, len(img.data), 4):
        img.data[i:i + 4] = bytes(rgb + (255,))
    return img


def checkerboard(img, a=(205, 205, 205), b=(180, 180, 180)):
    """Shows transparency as a light chequer under the picture."""
    out = Img(img.w, img.h)
    for y in range(img.h):
        for x in range(img.w):
            c = a if ((x >> 2) + (y >> 2)) & 1 else b
            out.data[(y * img.w + x) * 4:(y * img.w + x) * 4 + 4] = bytes(c + (255,))
    return out.over(img)


def read_cursor(path):
    data = open(path, "rb").read()
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    w, h, _, _, hx, hy, size, off = struct.unpack_from("<BBBBHHII", data, 6)
    bits = data[off + 40 + 8:]
    stride = 4
    img = Img(w, h)
    for y in range(h):
        for x in range(w):
            xor = (bits[(h - 1 - y) * stride + x // 8] >> (7 - x % 8)) & 1
            and_ = (bits[h * stride + (h - 1 - y) * stride + x // 8] >> (7 - x % 8)) & 1
            if and_ and not xor:
                px = (0, 0, 0, 0)
            elif and_:
                px = (255, 0, 255, 255)         # inverted screen: shown in magenta
            else:
                px = (255, 255, 255, 255) if xor else (0, 0, 0, 255)
            img.data[(y * w + x) * 4:(y * w + x) * 4 + 4] = bytes(px)
    return img, (hx, hy)


def read_icon(path):
    data = open(path, "rb").read()
    w, h, colours_n, _, planes, bpp, size, off = struct.unpack_from("<BBBBHHII", data, 6)
    hdr = struct.unpack_from("<IiiHHIIiiII", data, off)
    ncol = hdr[9] or 256
    table = [tuple(data[off + 40 + 4 * k:off + 43 + 4 * k][::-1]) for k in range(ncol)]
    xor = data[off + 40 + 4 * ncol:]
    mask = xor[w * h:]
    mstride = 4
    img = Img(w, h)
    for y in range(h):
        for x in range(w):
            v = xor[(h - 1 - y) * w + x]
            m = (mask[(h - 1 - y) * mstride + x // 8] >> (7 - x % 8)) & 1
            r, g, b = table[v]
            img.data[(y * w + x) * 4:(y * w + x) * 4 + 4] = bytes((r, g, b, 0 if m else 255))
    return img


def scale_img(img, k):
    out = Img(img.w * k, img.h * k)
    for y in range(out.h):
        for x in range(out.w):
            o = ((y // k) * img.w + x // k) * 4
            out.data[(y * out.w + x) * 4:(y * out.w + x) * 4 + 4] = img.data[o:o + 4]
    return out


GROUPS = [
    ("Menu page", [599, 600, 648, 597, 601, 602, 603, 637, 605, 651, 606, 607, 628]),
    ("Captions: normal / highlighted, enabled and grey looks (Czech, then English)",
     [615, 616, 617, 609, 618, 610, 611, 612, 622, 620, 621, 619, 613, 614,
      640, 641, 642, 643, 653, 634, 635, 636, 649, 650, 652, 633, 638, 639]),
    ("Notes: Install, Add/Remove, Uninstall, Quit (Czech, then English)",
     [632, 630, 631, 629, 644, 645, 646, 647]),
    ("Star strips in animation order", [627, 624, 625, 626, 623]),
    ("Flags", [587, 588]),
    ("Page pictures: backgrounds and message overlays", [574, 580, 581, 662, 663, 660, 658, 659, 661]),
]


def main():
    ap = argparse.ArgumentParser(description="contact sheet of the setup artwork")
    ap.add_argument("--resources", default=os.path.join(ROOT, "resources"))
    ap.add_argument("--out", default=os.path.join(ROOT, "docs"))
    args = ap.parse_args()
    bm = Bitmaps(os.path.join(args.resources, "bitmaps"))
    os.makedirs(args.out, exist_ok=True)

    sheet = Sheet(1560)
    listed = set()
    for title, ids in GROUPS:
        sheet.heading(title)
        for i in ids:
            listed.add(i)
            pic = bm(i)
            img = to_img(pic, bm.colours(i))
            if i == 597:
                # the digits are made for the banner's version plate
                img = solid(img.w, img.h, PLATE).over(img)
            else:
                img = checkerboard(img)
            sheet.add(img, "%d  %dx%d" % (i, pic.w, pic.h))
    sheet.heading("Check images 569 (4-bit, shown 3x), cursor 555 and icon 1 (shown 1x and 3x)")
    listed.add(569)
    sheet.add(scale_img(to_img(bm(569), bm.colours(569), transparent=-1), 3), "569  80x20 4-bit")
    cur, hot = read_cursor(os.path.join(args.resources, "cursor555.cur"))
    sheet.add(checkerboard(cur), "555")
    sheet.add(checkerboard(scale_img(cur, 3)), "555 hot spot %d,%d" % hot)
    ico = read_icon(os.path.join(args.resources, "icon1.ico"))
    sheet.add(checkerboard(ico), "1")
    sheet.add(checkerboard(scale_img(ico, 3)), "1 icon 32x32")
    missing = [i for i in bm.ids() if i not in listed]
    if missing:
        sheet.heading("Other bitmaps")
        for i in missing:
            sheet.add(checkerboard(to_img(bm(i), bm.colours(i))), str(i))
    sheet.render(os.path.join(args.out, "artwork.png"))

    screens = Sheet(1300)
    for czech in (True, False):
        lang = "Czech" if czech else "English"
        screens.heading("Menu page, %s" % lang)
        screens.add(to_img(screen(bm, czech, True, None, None, 0), transparent=-1),
                    "%s, not installed, no highlight, no shadow yet" % lang)
        screens.add(to_img(screen(bm, czech, True, 0, (300, 200), 5), transparent=-1),
                    "%s, not installed, Install highlighted, pointer at 300,200" % lang)
        screens.add(to_img(screen(bm, czech, False, 1, (560, 260), 20), transparent=-1),
                    "%s, installed, Add/Remove highlighted" % lang)
        screens.add(to_img(screen(bm, czech, False, 0, (250, 190), 40), transparent=-1),
                    "%s, installed, Install highlighted (grey)" % lang)
        screens.add(to_img(screen(bm, czech, True, 2, (80, 330), 60), transparent=-1),
                    "%s, not installed, Uninstall highlighted (grey)" % lang)
        screens.add(to_img(screen(bm, czech, False, 3, (20, 370), 70), transparent=-1),
                    "%s, installed, Quit highlighted" % lang)
        screens.heading("Pages 5, 6, 7 and the language page, %s" % lang)
        for which in ("done", "removed", "ask"):
            screens.add(to_img(page_picture(bm, czech, which), transparent=-1), which)
    flags = Indexed(200, 160, fill=TRANSPARENT)
    flags.paste(bm(587), 20, 20)
    flags.paste(bm(588), 20, 110)
    screens.add(to_img(flags, transparent=-1), "flags at their page 0 places")
    screens.render(os.path.join(args.out, "artwork-screens.png"))
    print("contact_sheet: wrote artwork.png and artwork-screens.png")


if __name__ == "__main__":
    main()
