"""Pieces shared by the artwork generator and the contact sheet.

Images are drawn by ImageMagick from MVG scripts into 8-bit RGBA, mapped to
the setup palette here and written as BI_RLE8 bitmaps. Everything is plain
Python 3 so that the output depends only on ImageMagick, the DejaVu fonts and
these files.
"""

import os
import struct
import subprocess
import zlib

CONVERT = "/usr/bin/convert"   # Debian's ImageMagick 6, called by its full path
HERE = os.path.dirname(os.path.abspath(__file__))
FONT_DIR = "/usr/share/fonts/truetype/dejavu"

TRANSPARENT = 231              # silver, shows as the window background
SILVER = (192, 192, 192)


def font(name):
    return os.path.join(FONT_DIR, name + ".ttf")


# ---------------------------------------------------------------- palette

def load_palette(path=os.path.join(HERE, "palette.txt")):
    colours = [None] * 256
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if not line:
                continue
            i, r, g, b = (int(v) for v in line)
            colours[i] = (r, g, b)
    assert all(c is not None for c in colours), "palette.txt must list 256 colours"
    return colours


PALETTE = load_palette()


# ---------------------------------------------------------------- RGBA images

class Img:
    """8-bit RGBA, rows top-down, not premultiplied."""

    def __init__(self, w, h, data=None):
        self.w, self.h = w, h
        self.data = bytearray(data) if data is not None else bytearray(w * h * 4)
        assert len(self.data) == w * h * 4

    def pixel(self, x, y):
        o = (y * self.w + x) * 4
        return tuple(self.data[o:o + 4])

    def crop(self, x, y, w, h):
        out = Img(w, h)
        for r in range(h):
            s = ((y + r) * self.w + x) * 4
            out.data[r * w * 4:(r + 1) * w * 4] = self.data[s:s + w * 4]
        return out

    def over(self, top, x=0, y=0):
        """Composites `top` over this image with its top left corner at (x, y)."""
        d, t = self.data, top.data
        for r in range(top.h):
            yy = y + r
            if yy < 0 or yy >= self.h:
                continue
            for c in range(top.w):
                xx = x + c
                if xx < 0 or xx >= self.w:
                    continue
                to = (r * top.w + c) * 4
                a = t[to + 3]
                if a == 0:
                    continue
                do = (yy * self.w + xx) * 4
                if a == 255:
                    d[do:do + 4] = t[to:to + 4]
                    continue
                ba = d[do + 3]
                oa = a + ba * (255 - a) // 255
                for k in range(3):
                    d[do + k] = (t[to + k] * a * 255 + d[do + k] * ba * (255 - a)
                                 + oa * 127) // (oa * 255)
                d[do + 3] = oa
        return self


def mvg_text(s):
    """Quotes a text for an MVG `text` primitive."""
    assert '"' not in s and "\\" not in s and "%" not in s
    return '"' + s + '"'


def run_convert(args):
    env = dict(os.environ, MAGICK_THREAD_LIMIT="1", MAGICK_OCL_DEVICE="OFF")
    res = subprocess.run([CONVERT] + args, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, env=env)
    if res.returncode != 0 or res.stderr:
        raise RuntimeError("convert failed: %s\n%s" % (" ".join(args)[:400],
                                                      res.stderr.decode(errors="replace")))
    return res.stdout


def render(w, h, mvg, background="none", extra=()):
    """Draws an MVG script onto a w x h canvas; returns the RGBA image."""
    args = ["-size", "%dx%d" % (w, h), "xc:" + background]
    if mvg:
        args += ["-draw", mvg]
    args += list(extra)
    args += ["-depth", "8", "rgba:-"]
    return Img(w, h, run_convert(args))


def render_layers(w, h, layers):
    """Renders a list of layers and composites them in order. A layer is an
    MVG script or a tuple (mvg, blur sigma) for a soft glow or shadow."""
    args = ["-size", "%dx%d" % (w, h), "xc:none"]
    for layer in layers:
        if isinstance(layer, tuple):
            mvg, sigma = layer
            args += ["(", "-size", "%dx%d" % (w, h), "xc:none", "-draw", mvg,
                     "-channel", "RGBA", "-blur", "0x%g" % sigma, "+channel", ")",
                     "-compose", "Over", "-composite"]
        else:
            args += ["-draw", layer]
    args += ["-depth", "8", "rgba:-"]
    return Img(w, h, run_convert(args))


def ink_box(img, threshold=1):
    """Smallest box (x0, y0, x1, y1), exclusive ends, holding every pixel with
    alpha of at least `threshold`; None for an empty image."""
    w = img.w
    d = img.data
    x0, y0, x1, y1 = w, img.h, -1, -1
    for y in range(img.h):
        row = d[y * w * 4:(y + 1) * w * 4]
        alphas = row[3::4]
        if max(alphas) < threshold:
            continue
        y0 = min(y0, y)
        y1 = y
        for x in range(w):
            if alphas[x] >= threshold:
                x0 = min(x0, x)
                break
        for x in range(w - 1, -1, -1):
            if alphas[x] >= threshold:
                x1 = max(x1, x)
                break
    if y1 < 0:
        return None
    return (x0, y0, x1 + 1, y1 + 1)


_measure_cache = {}


def text_width(text, face, size, kerning=0):
    """Ink extent of a line in a DejaVu face: (left, right) relative to the
    pen origin."""
    key = (text, face, size, kerning)
    if key not in _measure_cache:
        w = int(len(text) * size * 1.2) + 40
        h = int(size * 2) + 10
        mvg = "font '%s' font-size %g fill black kerning %g text 20,%d %s" % (
            font(face), size, kerning, int(size * 1.4), mvg_text(text))
        box = ink_box(render(w, h, mvg))
        _measure_cache[key] = (box[0] - 20, box[2] - 20) if box else (0, 0)
    return _measure_cache[key]


# ---------------------------------------------------------------- palette mapping

def _distance(r1, g1, b1, r2, g2, b2):
    rm = (r1 + r2) >> 1
    dr, dg, db = r1 - r2, g1 - g2, b1 - b2
    return (((512 + rm) * dr * dr) >> 8) + 4 * dg * dg + (((767 - rm) * db * db) >> 8)


class Mapper:
    """Nearest-colour mapping onto the palette. Opaque pixels never become the
    transparent index and never use the unused entries 242 to 255."""

    def __init__(self, palette=PALETTE, allowed=None):
        self.palette = palette
        seen = set()
        self.candidates = []
        for i, c in enumerate(palette[:242]):
            if i == TRANSPARENT or c in seen or (allowed is not None and i not in allowed):
                continue
            seen.add(c)
            self.candidates.append((i, c))
        self.cache = {}

    def nearest(self, r, g, b):
        key = (r << 16) | (g << 8) | b
        hit = self.cache.get(key)
        if hit is None:
            best, bestd = 0, None
            for i, (pr, pg, pb) in self.candidates:
                d = _distance(r, g, b, pr, pg, pb)
                if bestd is None or d < bestd:
                    best, bestd = i, d
            self.cache[key] = hit = best
        return hit


MAPPER = Mapper()


class Indexed:
    """An 8-bit palette picture, rows top-down."""

    def __init__(self, w, h, data=None, fill=TRANSPARENT):
        self.w, self.h = w, h
        self.data = bytearray(data) if data is not None else bytearray([fill]) * (w * h)
        assert len(self.data) == w * h

    def get(self, x, y):
        return self.data[y * self.w + x]

    def paste(self, src, x, y, skip=TRANSPARENT):
        for r in range(src.h):
            for c in range(src.w):
                v = src.data[r * src.w + c]
                if v != skip:
                    self.data[(y + r) * self.w + x + c] = v
        return self

    def to_rgba(self, palette=PALETTE):
        img = Img(self.w, self.h)
        for i, v in enumerate(self.data):
            r, g, b = palette[v]
            img.data[i * 4:i * 4 + 4] = bytes((r, g, b, 0 if v == TRANSPARENT else 255))
        return img


def quantize(img, background=SILVER, threshold=64, dither=0.0, mapper=MAPPER):
    """Maps an RGBA image to palette indexes. Pixels with alpha below
    `threshold` become transparent; the others are composited over
    `background` (an RGB triple) and mapped to the nearest colour."""
    return draw_over(Indexed(img.w, img.h), img, dither=dither, threshold=threshold,
                     under=background, mapper=mapper)


def draw_over(base, img, x=0, y=0, dither=0.0, threshold=64, over_opaque=1,
              under=SILVER, mapper=MAPPER):
    """Draws an RGBA image into a palette picture at (x, y), top left.

    Over transparent pixels of `base` the image counts where its alpha is at
    least `threshold` and is composited over `under` (the silver window
    background); over opaque pixels it counts from alpha `over_opaque` on and
    is composited over the colour already there, so edges are smoothed
    against what they really cover. `dither` (0 to 1) scales serpentine
    Floyd-Steinberg error diffusion over the pixels drawn; 0 maps every pixel
    to its nearest colour."""
    w, h = img.w, img.h
    pal = mapper.palette
    d = img.data
    rgb = [None] * (w * h)
    for r in range(h):
        for c in range(w):
            o = (r * w + c) * 4
            a = d[o + 3]
            if a == 0:
                continue
            bi = base.data[(y + r) * base.w + x + c]
            if bi == TRANSPARENT:
                if a < threshold:
                    continue
                ur, ug, ub = under
            else:
                if a < over_opaque:
                    continue
                ur, ug, ub = pal[bi]
            rgb[r * w + c] = ((d[o] * a + ur * (255 - a)) / 255,
                              (d[o + 1] * a + ug * (255 - a)) / 255,
                              (d[o + 2] * a + ub * (255 - a)) / 255)
    if dither:
        zero = (0.0, 0.0, 0.0)
        err = [[zero] * (w + 2), [zero] * (w + 2)]
        for r in range(h):
            cur, nxt = err[r & 1], [zero] * (w + 2)
            err[(r + 1) & 1] = nxt
            step = 1 if r % 2 == 0 else -1
            for c in (range(w) if step == 1 else range(w - 1, -1, -1)):
                v = rgb[r * w + c]
                if v is None:
                    continue
                e = cur[c + 1]
                vr, vg, vb = v[0] + e[0], v[1] + e[1], v[2] + e[2]
                idx = mapper.nearest(min(255, max(0, int(vr + 0.5))),
                                     min(255, max(0, int(vg + 0.5))),
                                     min(255, max(0, int(vb + 0.5))))
                base.data[(y + r) * base.w + x + c] = idx
                pr, pg, pb = pal[idx]
                qr, qg, qb = (vr - pr) * dither, (vg - pg) * dither, (vb - pb) * dither
                for row, k, f in ((cur, c + 1 + step, 7), (nxt, c + 1 - step, 3),
                                  (nxt, c + 1, 5), (nxt, c + 1 + step, 1)):
                    o = row[k]
                    row[k] = (o[0] + qr * f / 16, o[1] + qg * f / 16, o[2] + qb * f / 16)
    else:
        for p, v in enumerate(rgb):
            if v is None:
                continue
            r, c = divmod(p, w)
            base.data[(y + r) * base.w + x + c] = mapper.nearest(
                int(v[0] + 0.5), int(v[1] + 0.5), int(v[2] + 0.5))
    return base


# ---------------------------------------------------------------- BMP, RLE8

def rle8_encode(pic):
    """BI_RLE8 data: every line written to its full width and ended by the
    end-of-line escape, the last by end-of-bitmap; no delta escapes; absolute
    runs padded to an even length."""
    out = bytearray()
    w = pic.w
    for y in range(pic.h - 1, -1, -1):           # bottom row first
        row = pic.data[y * w:(y + 1) * w]
        i = 0
        while i < w:
            j = i + 1
            while j < w and row[j] == row[i] and j - i < 255:
                j += 1
            if j - i >= 2:
                out += bytes((j - i, row[i]))
                i = j
                continue
            # literal stretch up to the next run of three or more
            k = i
            while k < w and k - i < 255:
                if k + 2 < w and row[k] == row[k + 1] == row[k + 2]:
                    break
                k += 1
            lit = row[i:k]
            if len(lit) >= 3:
                out += bytes((0, len(lit))) + lit
                if len(lit) & 1:
                    out.append(0)
            else:
                for v in lit:
                    out += bytes((1, v))
            i = k
        out += b"\x00\x01" if y == 0 else b"\x00\x00"
    return bytes(out)


def rle8_decode(src, w, h):
    """Decodes BI_RLE8 bits into rows top-down (as Indexed); pixels not
    written stay 0. Follows the BMP format, delta escapes included."""
    pic = Indexed(w, h, fill=0)
    x, y, i = 0, 0, 0                            # y counts from the bottom
    while i + 1 < len(src):
        n, v = src[i], src[i + 1]
        i += 2
        if n > 0:
            for _ in range(n):
                if x < w and y < h:
                    pic.data[(h - 1 - y) * w + x] = v
                x += 1
        elif v == 0:
            x, y = 0, y + 1
        elif v == 1:
            break
        elif v == 2:
            x += src[i]
            y += src[i + 1]
            i += 2
        else:
            for k in range(v):
                if x < w and y < h:
                    pic.data[(h - 1 - y) * w + x] = src[i + k]
                x += 1
            i += v + (v & 1)
    return pic


def palette_table(palette):
    return b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)


def bmp_rle8(pic, palette=PALETTE):
    bits = rle8_encode(pic)
    info = struct.pack("<IiiHHIIiiII", 40, pic.w, pic.h, 1, 8, 1, len(bits), 0, 0, 256, 0)
    table = palette_table(palette)
    off = 14 + len(info) + len(table)
    head = struct.pack("<2sIHHI", b"BM", off + len(bits), 0, 0, off)
    return head + info + table + bits


def bmp_4bit(pic, colours):
    """Uncompressed 4-bit bitmap; `pic` holds indexes 0 to 15."""
    stride = ((pic.w + 1) // 2 + 3) & ~3
    bits = bytearray()
    for y in range(pic.h - 1, -1, -1):
        row = bytearray(stride)
        for x in range(pic.w):
            v = pic.data[y * pic.w + x]
            row[x >> 1] |= v << 4 if x % 2 == 0 else v
        bits += row
    info = struct.pack("<IiiHHIIiiII", 40, pic.w, pic.h, 1, 4, 0, len(bits), 0, 0, 16, 0)
    table = palette_table(colours)
    off = 14 + len(info) + len(table)
    head = struct.pack("<2sIHHI", b"BM", off + len(bits), 0, 0, off)
    return head + info + table + bytes(bits)


def read_bmp(data):
    """Reads a bitmap file as written above: (Indexed, colour list, info dict)."""
    assert data[:2] == b"BM"
    off = struct.unpack_from("<I", data, 10)[0]
    (size, w, h, planes, bpp, comp, simage, _, _, used, _) = struct.unpack_from("<IiiHHIIiiII", data, 14)
    ncol = used or (1 << bpp)
    colours = []
    for k in range(ncol):
        b, g, r, _ = data[14 + size + 4 * k:18 + size + 4 * k]
        colours.append((r, g, b))
    bits = data[off:]
    info = dict(width=w, height=h, bpp=bpp, compression=comp, colours=ncol,
                size_image=simage, bits=bits)
    if bpp == 8 and comp == 1:
        pic = rle8_decode(bits, w, h)
    elif bpp in (4, 8) and comp == 0:
        stride = ((w * bpp + 31) // 32) * 4
        pic = Indexed(w, h, fill=0)
        for y in range(h):
            row = bits[(h - 1 - y) * stride:(h - y) * stride]
            for x in range(w):
                if bpp == 8:
                    v = row[x]
                else:
                    v = row[x >> 1] >> 4 if x % 2 == 0 else row[x >> 1] & 15
                pic.data[y * w + x] = v
    else:
        raise ValueError("unsupported bitmap")
    return pic, colours, info


# ---------------------------------------------------------------- PNG

def write_png(path, img, background=None):
    """Writes an RGBA image as an RGB PNG (alpha composited over `background`,
    or kept as RGBA when background is None). Deterministic: no time chunk."""
    rows = bytearray()
    for y in range(img.h):
        rows.append(0)
        row = img.data[y * img.w * 4:(y + 1) * img.w * 4]
        if background is None:
            rows += row
        else:
            for x in range(img.w):
                r, g, b, a = row[x * 4:x * 4 + 4]
                rows += bytes(((r * a + background[0] * (255 - a)) // 255,
                               (g * a + background[1] * (255 - a)) // 255,
                               (b * a + background[2] * (255 - a)) // 255))

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))

    ctype = 6 if background is None else 2
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", img.w, img.h, 8, ctype, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    with open(path, "wb") as f:
        f.write(data)
    return True
