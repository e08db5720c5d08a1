"""The check images of the parts list (bitmap 569), the hand cursor 555 and
the icon 1."""

import math
import struct

from artlib import PALETTE, Indexed, TRANSPARENT, bmp_4bit, palette_table, quantize
from mvg import Canvas, Linear, Radial, circle, ellipse, path, rrect
from robot import NAVY

# ---------------------------------------------------------------- check images

# The sixteen standard colours, in the order of the palette's row 224-239.
VGA = PALETTE[224:240]
BLACK, MAROON, NAVY4, SILVER4, RED, BLUE, WHITE = 0, 1, 4, 7, 9, 12, 15


def tick_pixels(ox, oy):
    """A thick red tick that springs out of the box's top right corner:
    (x, y) -> colour index."""
    pts = [(5.0, 9.5), (8.5, 13.2), (17.2, 2.6)]
    out = {}
    for y in range(20):
        for x in range(20):
            px, py = x + 0.5, y + 0.5
            d = min(_seg_dist(px, py, a, b) for a, b in zip(pts, pts[1:]))
            if d <= 1.35:
                out[(ox + x, oy + y)] = RED
            elif d <= 2.05:
                out[(ox + x, oy + y)] = MAROON
    return out


def _seg_dist(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def check_cell(pic, ox, installed, selected):
    box0, box1 = 3, 16                       # the box covers columns and rows 3 to 16
    for y in range(box0, box1 + 1):
        for x in range(box0, box1 + 1):
            edge = x in (box0, box1) or y in (box0, box1)
            if installed:
                inner_edge = x in (box0 + 1, box1 - 1) or y in (box0 + 1, box1 - 1)
                if edge:
                    v = NAVY4
                elif inner_edge:
                    v = BLUE
                else:
                    v = SILVER4 if (x + y) % 3 == 0 else WHITE     # diagonal hatching
            else:
                if edge:
                    v = BLACK
                elif x == box0 + 1 or y == box0 + 1:
                    v = SILVER4                                      # a touch of depth
                else:
                    v = WHITE
            pic.data[y * pic.w + ox + x] = v
    if selected:
        for (x, y), v in tick_pixels(ox, 0).items():
            pic.data[y * pic.w + x] = v


def checks():
    pic = Indexed(80, 20, fill=WHITE)
    for k in range(4):
        check_cell(pic, 20 * k, installed=bool(k & 2), selected=bool(k & 1))
    return pic


def checks_bmp():
    return bmp_4bit(checks(), VGA)


# ---------------------------------------------------------------- hand cursor

HOT_SPOT = (0, 12)


# A hand pointing to the left, its fingertip on the hot spot: black
# outline ('X'), white inside ('o'), transparent around ('.').
HAND = (
    "................................",
    ".............XXXXXXXXXXXX.......",
    "............XoooooooooooooXXXXX.",
    "............XoooooooooooooXoooX.",
    "...........XXXXXXoooooooooXoooX.",
    "..........XoooooooooooooooXoooX.",
    "..........XoooooooooooooooXoooX.",
    ".........XXXXXXXXoooooooooXoooX.",
    "........XoooooooooooooooooXoooX.",
    "........XoooooooooooooooooXoooX.",
    ".XXXXXXXXXXXXXXXXoooooooooXoooX.",
    "XoooooooooooooooooooooooooXoooX.",
    "XoooooooooooooooooooooooooXoooX.",
    ".XXXXXXXXXXXXXXXXoooooooooXoooX.",
    ".....XooooooooooooooooooooXoooX.",
    ".....XooooooooooooooooooooXoooX.",
    "......XXXXXXooooooooooooooXoooX.",
    "...........XooooooooooooooXoooX.",
    "...........XooooooooooooooXoooX.",
    "............XoooooooooooooXoooX.",
    "............XoooooooooooooXXXXX.",
    ".............XXXXXXXXXXXX.......",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
)


def cursor_pixels():
    return [r for r in HAND]


def cursor_file():
    rows = cursor_pixels()
    assert rows[HOT_SPOT[1]][HOT_SPOT[0]] != ".", "hot spot must be on the hand"
    xor = bytearray()
    andm = bytearray()
    for y in range(31, -1, -1):            # bottom row first
        xb, ab = 0, 0
        xr, ar = bytearray(), bytearray()
        for x in range(32):
            c = rows[y][x]
            xb = (xb << 1) | (1 if c == "o" else 0)
            ab = (ab << 1) | (1 if c == "." else 0)
            if x % 8 == 7:
                xr.append(xb)
                ar.append(ab)
                xb = ab = 0
        xor += xr
        andm += ar
    info = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, len(xor) + len(andm), 0, 0, 2, 0)
    table = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image = info + table + bytes(xor) + bytes(andm)
    head = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 2, 0, HOT_SPOT[0], HOT_SPOT[1], len(image), 6 + 16)
    return head + entry + image


# ---------------------------------------------------------------- icon

def icon_picture():
    """The robot's head, simplified for 32 x 32."""
    cv = Canvas(32, 32)
    cv.shape(path("M 16,8 L 16,4.5"), stroke=NAVY, width=1.6)
    cv.shape(circle(16, 3.2, 2.4), fill=Radial((16, 3.2), 3, [(0, "#ffb0a0"), (0.5, "#ff2a1a"), (1, "#a00000")],
                                              focus=(15.2, 2.4)), stroke=NAVY, width=1)
    for x in (1.2, 26.8):
        cv.shape(rrect(x, 14, x + 4, 23, 1.5), fill="#ffb020", stroke=NAVY, width=1.2)
    cv.shape(rrect(3.5, 7.5, 28.5, 30.5, 6), fill=Linear((0, 7.5), (0, 30.5), [(0, "#ffffff"), (1, "#9fb4da")]),
             stroke=NAVY, width=1.6)
    cv.shape(rrect(6.5, 11, 25.5, 26, 4), fill=Linear((0, 11), (0, 26), [(0, "#2d4280"), (1, "#0c1532")]),
             stroke=NAVY, width=1)
    for x in (12, 20):
        cv.shape(ellipse(x, 17, 2.4, 2.8), fill="#30e0ff")
        cv.shape(circle(x + 0.8, 16, 0.8), fill="#ffffff")
    cv.shape(path("M 12.5,21.5 Q 16,24 19.5,21.5"), stroke="#30e0ff", width=1.4)
    return quantize(cv.render(), threshold=110)


def icon_file():
    pic = icon_picture()
    black = 224
    xor = bytearray()
    andm = bytearray()
    for y in range(31, -1, -1):
        row = pic.data[y * 32:(y + 1) * 32]
        xor += bytes(black if v == TRANSPARENT else v for v in row)
        for b in range(4):
            byte = 0
            for x in range(8):
                byte = (byte << 1) | (1 if row[b * 8 + x] == TRANSPARENT else 0)
            andm.append(byte)
    info = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 8, 0, len(xor) + len(andm), 0, 0, 256, 0)
    image = info + palette_table(PALETTE) + bytes(xor) + bytes(andm)
    head = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 8, len(image), 6 + 16)
    return head + entry + image
