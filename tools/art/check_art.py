#!/usr/bin/env python3
"""Checks the committed artwork against what the setup program relies on:
sizes, formats, the palette layout, strict RLE8 streams (full lines, an
end-of-line escape after each, end-of-bitmap after the last, no delta,
padded absolute runs), the cursor's hot spot, the icon and the resource
fragment. Exits with status 1 and a list of faults when anything is off.

    python3 tools/art/check_art.py [--resources DIR]
"""

import argparse
import os
import re
import struct
import sys

sys.dont_write_bytecode = True       # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from artlib import HERE, PALETTE, TRANSPARENT, read_bmp  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

EXACT = {574: (504, 300), 580: (504, 300), 581: (504, 300), 587: (64, 43), 588: (64, 34),
         597: (132, 16), 599: (130, 133), 600: (420, 150), 648: (420, 150), 601: (608, 6),
         602: (80, 27), 603: (182, 80), 637: (182, 80), 605: (184, 75), 651: (184, 75),
         606: (28, 28), 607: (28, 28), 623: (720, 40), 624: (720, 40), 625: (720, 40),
         626: (720, 40), 627: (720, 40), 628: (300, 45)}
CAPTIONS = list(range(609, 623)) + [633, 634, 635, 636, 638, 639, 640, 641, 642, 643, 649, 650, 652, 653]
NOTES = [629, 630, 631, 632, 644, 645, 646, 647]
OVERLAYS = [658, 659, 660, 661, 662, 663]
ALL_8BIT = sorted(set(EXACT) | set(CAPTIONS) | set(NOTES) | set(OVERLAYS))
# normal and highlighted caption of the same item, look and language
CAPTION_PAIRS = [(615, 616), (617, 609), (611, 612), (618, 610), (621, 619), (622, 620), (613, 614),
                 (640, 641), (642, 643), (635, 636), (653, 634), (652, 633), (649, 650), (638, 639)]

STANDARD = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
            (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
            (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
GREYS = [255, 231, 208, 185, 162, 139, 115, 92, 69, 46, 23, 0]
SHADES = [255, 215, 175, 131, 87, 43]
ROW_STARTS = {2: (255, 0, 0), 56: (255, 255, 0), 80: (0, 255, 0), 110: (0, 255, 255),
              134: (0, 0, 255), 182: (255, 0, 255)}


def palette_faults(colours):
    f = []
    if len(colours) != 256:
        return ["palette has %d colours" % len(colours)]
    if colours[0] != (149, 34, 140) or colours[1] != (97, 30, 111):
        f.append("indexes 0, 1 are not the two purples")
    for row in range(35):
        first = 2 + 6 * row
        shades = colours[first:first + 6]
        top = shades[0]
        if 255 not in top:
            f.append("row at %d does not start at full brightness" % first)
        for c in range(3):
            if top[c] == 255 and [s[c] for s in shades] != SHADES:
                f.append("row at %d: component %d does not fall 255..43" % (first, c))
            if any(shades[k][c] < shades[k + 1][c] for k in range(5)):
                f.append("row at %d is not bright to dark" % first)
    for i, rgb in ROW_STARTS.items():
        if colours[i] != rgb:
            f.append("index %d is %s, not %s" % (i, colours[i], rgb))
    if [c for c in colours[212:224]] != [(v, v, v) for v in GREYS]:
        f.append("greys 212-223 wrong")
    if colours[224:240] != STANDARD:
        f.append("standard colours 224-239 wrong")
    if colours[240] != (255, 255, 230) or colours[241] != (223, 223, 223):
        f.append("240, 241 wrong")
    if any(c != (0, 0, 0) for c in colours[242:]):
        f.append("242-255 are not black")
    if colours[216] != (162, 162, 162) or colours[231] != (192, 192, 192):
        f.append("216 or 231 wrong")
    return f


def rle8_faults(bits, w, h):
    """Strict reading of the stream; returns faults."""
    i, line, x = 0, 0, 0
    while True:
        if i + 2 > len(bits):
            return ["stream ends without end-of-bitmap"]
        n, v = bits[i], bits[i + 1]
        i += 2
        if n:
            x += n
        elif v == 0:
            if x != w:
                return ["line %d has %d pixels before its end-of-line" % (line, x)]
            line, x = line + 1, 0
        elif v == 1:
            if x != w or line != h - 1:
                return ["end-of-bitmap at line %d, pixel %d" % (line, x)]
            break
        elif v == 2:
            return ["delta escape"]
        else:
            x += v
            i += v + (v & 1)
        if x > w:
            return ["line %d runs past its width" % line]
    if i != len(bits):
        return ["%d bytes after end-of-bitmap" % (len(bits) - i)]
    return []


def check_bitmap(path, expect_size, faults):
    data = open(path, "rb").read()
    name = os.path.basename(path)
    if data[:2] != b"BM" or struct.unpack_from("<I", data, 2)[0] != len(data):
        faults.append("%s: bad file header" % name)
        return None
    off = struct.unpack_from("<I", data, 10)[0]
    (size, w, h, planes, bpp, comp, simage, _, _, used, _) = struct.unpack_from("<IiiHHIIiiII", data, 14)
    if (size, planes, bpp, comp) != (40, 1, 8, 1) or used not in (0, 256) or off != 14 + 40 + 1024:
        faults.append("%s: not an 8-bit BI_RLE8 bitmap with 256 colours" % name)
        return None
    if simage != len(data) - off:
        faults.append("%s: biSizeImage %d, bits %d" % (name, simage, len(data) - off))
    pic, colours, _ = read_bmp(data)
    if colours != PALETTE:
        faults.append("%s: colour table differs from palette.txt" % name)
    faults += ["%s: %s" % (name, f) for f in rle8_faults(data[off:], w, h)]
    if expect_size and (w, h) != expect_size:
        faults.append("%s: %dx%d, expected %dx%d" % (name, w, h, *expect_size))
    if any(v >= 242 for v in pic.data):
        faults.append("%s: uses palette entries 242-255" % name)
    return pic


def check_checks(path, faults):
    data = open(path, "rb").read()
    (size, w, h, planes, bpp, comp, simage, _, _, used, _) = struct.unpack_from("<IiiHHIIiiII", data, 14)
    if (w, h, planes, bpp, comp) != (80, 20, 1, 4, 0) or used not in (0, 16):
        faults.append("b569.bmp: not an 80x20 uncompressed 4-bit bitmap")
        return
    pic, colours, _ = read_bmp(data)
    if colours != STANDARD:
        faults.append("b569.bmp: colour table is not the 16 standard colours")
    if len(data) != struct.unpack_from("<I", data, 10)[0] + 40 * 20:
        faults.append("b569.bmp: wrong bits size")
    white = STANDARD.index((255, 255, 255))
    red = STANDARD.index((255, 0, 0))
    for k in range(4):
        cell = [pic.get(20 * k + x, y) for y in range(20) for x in range(20)]
        ticked = red in cell
        if ticked != bool(k & 1):
            faults.append("b569.bmp: image %d %s a red tick" % (k, "has" if ticked else "lacks"))
    if pic.get(10, 10) != white and pic.get(9, 9) != white:
        faults.append("b569.bmp: image 0 is not a white box")


def check_cursor(path, faults):
    data = open(path, "rb").read()
    res, kind, count = struct.unpack_from("<HHH", data, 0)
    w, h, _, _, hx, hy, size, off = struct.unpack_from("<BBBBHHII", data, 6)
    if (res, kind, count, w, h) != (0, 2, 1, 32, 32) or (hx, hy) != (0, 12):
        faults.append("cursor555.cur: not one 32x32 cursor with hot spot (0, 12)")
    bsize, bw, bh, planes, bpp = struct.unpack_from("<IiiHH", data, off)
    if (bsize, bw, bh, planes, bpp) != (40, 32, 64, 1, 1) or off + size != len(data):
        faults.append("cursor555.cur: image is not monochrome 32x32 with its AND mask")
    andm = data[off + 48 + 128:]
    row = 31 - hy
    if (andm[row * 4 + hx // 8] >> (7 - hx % 8)) & 1:
        faults.append("cursor555.cur: the hot spot is transparent")


def check_icon(path, faults):
    data = open(path, "rb").read()
    res, kind, count = struct.unpack_from("<HHH", data, 0)
    w, h, ncol, _, planes, bpp, size, off = struct.unpack_from("<BBBBHHII", data, 6)
    bsize, bw, bh, bplanes, bbpp = struct.unpack_from("<IiiHH", data, off)
    if (res, kind, count, w, h, ncol, bpp) != (0, 1, 1, 32, 32, 0, 8) or (bw, bh, bbpp) != (32, 64, 8) \
            or off + size != len(data) or size != 40 + 1024 + 1024 + 128:
        faults.append("icon1.ico: not one 32x32 256-colour icon")


def check_rc(path, ids, faults):
    text = open(path, encoding="ascii").read()
    listed = {int(m) for m in re.findall(r"^(\d+) BITMAP \"bitmaps/b\1\.bmp\"", text, re.M)}
    if listed != set(ids):
        faults.append("bitmaps.rc: lists %s, files %s" % (sorted(listed ^ set(ids)), "differ"))
    for line in ("LANGUAGE 0x05, 0x01", '1 ICON "icon1.ico"', '555 CURSOR "cursor555.cur"'):
        if line not in text:
            faults.append("bitmaps.rc: missing %s" % line)


def main():
    ap = argparse.ArgumentParser(description="checks the setup artwork")
    ap.add_argument("--resources", default=os.path.join(ROOT, "resources"))
    args = ap.parse_args()
    folder = os.path.join(args.resources, "bitmaps")
    faults = palette_faults(PALETTE)
    pics = {}
    for i in ALL_8BIT:
        path = os.path.join(folder, "b%d.bmp" % i)
        if not os.path.exists(path):
            faults.append("b%d.bmp missing" % i)
            continue
        pics[i] = check_bitmap(path, EXACT.get(i), faults)
    for i in CAPTIONS:
        p = pics.get(i)
        if p and not (65 <= p.w <= 211 and p.h in (22, 23)):
            faults.append("b%d.bmp: caption %dx%d" % (i, p.w, p.h))
    for i in NOTES:
        p = pics.get(i)
        if p and not (114 <= p.w <= 131 and 41 <= p.h <= 65):
            faults.append("b%d.bmp: note %dx%d" % (i, p.w, p.h))
    for i in OVERLAYS:
        p = pics.get(i)
        if p and not (p.w == 504 and 65 <= p.h <= 300):
            faults.append("b%d.bmp: overlay %dx%d" % (i, p.w, p.h))
    for normal, lit in CAPTION_PAIRS:
        a, b = pics.get(normal), pics.get(lit)
        if a and b:
            if (a.w, a.h) != (b.w, b.h):
                faults.append("captions %d and %d differ in size" % (normal, lit))
            elif any(u != TRANSPARENT and v == TRANSPARENT for u, v in zip(a.data, b.data)):
                faults.append("caption %d does not cover caption %d" % (lit, normal))
    for i, p in pics.items():
        if p and i not in (574, 580, 581, 587, 588, 601) and TRANSPARENT not in p.data:
            faults.append("b%d.bmp has no transparent pixel" % i)
    check_checks(os.path.join(folder, "b569.bmp"), faults)
    check_cursor(os.path.join(args.resources, "cursor555.cur"), faults)
    check_icon(os.path.join(args.resources, "icon1.ico"), faults)
    check_rc(os.path.join(args.resources, "bitmaps.rc"), ALL_8BIT + [569], faults)
    for f in faults:
        print("check_art: " + f)
    print("check_art: %d bitmaps, cursor, icon and bitmaps.rc checked, %d faults" % (len(pics) + 1, len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
