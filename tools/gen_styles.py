#!/usr/bin/python3
"""Makes the project's own styles and the pictures every style shares.

Writes (output committed):
  data/styles/Charcoal.ystyle, data/styles/Porcelain.ystyle  the two styles: small resource
      libraries holding the definition (zlib-compressed XML text), TGA and JPEG element images drawn
      at twice their size ("Oversampling" 2), check masks, the standard bitmaps and a font file;
  data/styles/StyleSettings_Charcoal.presets                 the eight colour schemes;
  data/styles/ico.tga                                        the program's caption picture;
  src/gui/style/YStyleAssets.cpp                             the 138 standard icons as alpha masks
      at 26 and 13 pixels and the 16 cursors (64 x 64 TGA), zlib-compressed, and the controls'
      keyboard, Enter and Backspace masks.

Run with Debian's Python and PIL:  /usr/bin/python3 tools/gen_styles.py
Nothing here comes from anywhere else: every picture is drawn below; the font file is Debian's
DejaVu Sans, taken by path.
"""

import io
import math
import os
import re
import struct
import zlib
from xml.sax.saxutils import quoteattr

from PIL import Image, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "data", "styles")
FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BOLD_FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SUPER = 4  # drawing is supersampled by this factor, then reduced: smooth edges

# --------------------------------------------------------------------------------------------
# Files
# --------------------------------------------------------------------------------------------


def tga_bytes(img):
    """Uncompressed 32-bit true-colour TGA, origin at the top left."""
    img = img.convert("RGBA")
    w, h = img.size
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, w, h, 32, 0x28)
    r, g, b, a = img.split()
    return header + Image.merge("RGBA", (b, g, r, a)).tobytes()


def jpeg_bytes(img, quality=90):
    out = io.BytesIO()
    img.convert("RGB").save(out, "JPEG", quality=quality)
    return out.getvalue()


def mask_bytes(img):
    """A "MASK" stream: the letters, width, height, two zero words, the coverage bytes."""
    img = img.convert("L")
    w, h = img.size
    return b"MASK" + struct.pack("<iiii", w, h, 0, 0) + img.tobytes()


class Library:
    """A small resource library: three 32-bit words (0, definition size, data size), the
    definition and the data block."""

    def __init__(self):
        self.resources = []  # (name, stored bytes, compressed)
        self.data = bytearray()

    def add(self, name, raw, compress):
        stored = zlib.compress(raw, 9) if compress else raw
        self.resources.append((name, len(self.data), len(stored), compress))
        self.data += stored

    def save(self, path, definition_body, root_attributes):
        rows = "".join(
            '<resource id=%s offset="%d" size="%d"%s/>' % (quoteattr(n), o, s, ' compressed="1"' if c else "")
            for n, o, s, c in self.resources)
        text = '<?xml version="1.0" encoding="UTF-8"?>\n<ystyle %s>%s<resources>%s</resources></ystyle>\n' % (
            root_attributes, definition_body, rows)
        definition = zlib.compress(text.encode("utf-8"), 9)
        with open(path, "wb") as f:
            f.write(struct.pack("<III", 0, len(definition), len(self.data)))
            f.write(definition)
            f.write(self.data)


# --------------------------------------------------------------------------------------------
# Drawing helpers (all at the supersampled size, reduced to the stored size at the end)
# --------------------------------------------------------------------------------------------


def hexrgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def lighten(c, amount):
    return mix(c, (255, 255, 255), amount) if amount >= 0 else mix(c, (0, 0, 0), -amount)


def gradient(size, top, bottom):
    w, h = size
    img = Image.new("RGBA", size)
    d = ImageDraw.Draw(img)
    for y in range(h):
        d.line([(0, y), (w, y)], fill=mix(top, bottom, y / max(1, h - 1)) + (255,))
    return img


def rounded_panel(w, h, radius, top, bottom, border, border_width=1, inner_light=None, alpha=255):
    """A rounded rectangle with a vertical gradient and an outline; w, h, radius and border width in
    stored pixels. Returns RGBA at the stored size."""
    s = SUPER
    W, H, R = w * s, h * s, radius * s
    mask = Image.new("L", (W, H), 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, W - 1, H - 1], R, fill=alpha)
    body = gradient((W, H), top, bottom)
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    img.paste(body, (0, 0), mask)
    d = ImageDraw.Draw(img)
    if border is not None:
        d.rounded_rectangle([0, 0, W - 1, H - 1], R, outline=border + (255,), width=border_width * s)
    if inner_light is not None:
        bw = border_width * s
        d.rounded_rectangle([bw, bw, W - 1 - bw, H - 1 - bw], max(0, R - bw), outline=inner_light, width=s)
    return img.resize((w, h), Image.LANCZOS)


def draw_shape(size, painter):
    """Calls painter(draw, scale) on a supersampled transparent canvas; returns the stored image."""
    w, h = size
    img = Image.new("RGBA", (w * SUPER, h * SUPER), (0, 0, 0, 0))
    painter(ImageDraw.Draw(img), SUPER)
    return img.resize((w, h), Image.LANCZOS)


def noise_texture(size, base, spread, seed):
    """A quiet texture for large backgrounds, deterministic."""
    w, h = size
    img = Image.new("RGB", size, base)
    px = img.load()
    state = seed
    for y in range(h):
        for x in range(w):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            v = (state >> 16) % (2 * spread + 1) - spread
            px[x, y] = tuple(max(0, min(255, c + v)) for c in base)
    return img.filter(ImageFilter.GaussianBlur(0.6))


# --------------------------------------------------------------------------------------------
# Standard icons: 138 by number. The known index and name pairs are those of the program's
# standard icon name table (src/gui/control/YNameTables.cpp, read below); the names that table
# leaves open are invented here and only label the picture.
# --------------------------------------------------------------------------------------------

INVENTED_ICON_NAMES = {  # invented: no name is known for these numbers
    19: "stop", 20: "play", 21: "record", 22: "pause", 23: "first", 24: "last", 25: "refresh",
    27: "maximize", 28: "restore", 32: "expand", 34: "window", 35: "open", 37: "saveas", 38: "new",
    39: "copy", 40: "paste", 41: "cut", 42: "undo", 43: "redo", 44: "settings", 47: "info", 51: "move",
    52: "size", 53: "link", 54: "unlink", 55: "folder", 56: "file", 57: "star", 58: "starfull",
    59: "mute", 60: "solo", 62: "unlock", 65: "up2", 66: "down2", 67: "left2", 68: "right2", 69: "plus2",
    70: "minus2", 71: "check", 72: "uncheck", 73: "grid", 74: "list", 75: "bars", 76: "wave", 77: "curve",
    78: "point", 79: "line", 80: "text", 81: "image", 85: "zoomfit", 86: "hand", 87: "cursor",
    88: "target", 89: "magnet", 90: "loop", 91: "shuffle", 92: "power", 93: "home", 94: "user",
    96: "mail", 97: "cloud", 98: "download", 99: "upload", 100: "update", 101: "warning", 102: "error",
    103: "question", 104: "notice", 105: "time", 106: "calendar", 107: "key", 108: "tag",
    110: "eye", 114: "heart", 115: "flag", 117: "mix", 118: "split", 119: "merge", 120: "swap",
    122: "filter", 123: "sort", 124: "sortup", 125: "sortdown", 127: "ring", 128: "dot", 129: "meter",
    130: "knob",
    131: "slider", 132: "keyboard", 133: "midi",
}


def known_icon_names():
    text = open(os.path.join(ROOT, "src", "gui", "control", "names", "YNameTables.cpp"), encoding="utf-8").read()
    block = re.search(r"kStdIcons\[138\] = \{(.*?)\};", text, re.S).group(1)
    names = re.findall(r'"([^"]*)"', block)
    assert len(names) == 138, len(names)
    return names


def icon_names():
    names = known_icon_names()
    out = []
    for i, name in enumerate(names):
        if name:
            assert i not in INVENTED_ICON_NAMES, i
            out.append(name)
        else:
            out.append(INVENTED_ICON_NAMES[i])
    return out


def arrow(d, s, n, direction, thin=False, thick=False):
    """A chevron pointing in the direction (0 left, 1 right, 2 up, 3 down), in an n x n box."""
    w = (1.2 if thin else 3.2 if thick else 2.2) * s * n / 13
    c, a = n * s / 2, n * s * 0.28
    pts = {0: [(c + a / 2, c - a), (c - a / 2, c), (c + a / 2, c + a)],
           1: [(c - a / 2, c - a), (c + a / 2, c), (c - a / 2, c + a)],
           2: [(c - a, c + a / 2), (c, c - a / 2), (c + a, c + a / 2)],
           3: [(c - a, c - a / 2), (c, c + a / 2), (c + a, c - a / 2)]}[direction]
    d.line(pts, fill=255, width=int(w), joint="curve")


def triangle(d, s, n, direction):
    c, a = n * s / 2, n * s * 0.32
    pts = {0: [(c + a * 0.6, c - a), (c - a * 0.7, c), (c + a * 0.6, c + a)],
           1: [(c - a * 0.6, c - a), (c + a * 0.7, c), (c - a * 0.6, c + a)],
           3: [(c - a, c - a * 0.6), (c + a, c - a * 0.6), (c, c + a * 0.7)]}[direction]
    d.polygon(pts, fill=255)


def icon_picture(name, n):
    """The picture of an icon as a coverage mask of n x n pixels."""
    s = SUPER
    img = Image.new("L", (n * s, n * s), 0)
    d = ImageDraw.Draw(img)
    N = n * s
    c = N / 2
    lw = max(s, int(1.6 * s * n / 13))

    def box(m):
        return [m * N, m * N, N - 1 - m * N, N - 1 - m * N]

    if name in ("left", "right", "up", "down", "leftthin", "downthick", "up2", "down2", "left2", "right2"):
        direction = {"left": 0, "right": 1, "up": 2, "down": 3, "leftthin": 0, "downthick": 3, "up2": 2,
                     "down2": 3, "left2": 0, "right2": 1}[name]
        arrow(d, s, n, direction, thin=name == "leftthin", thick=name == "downthick")
        if name.endswith("2"):
            d.line([(N * 0.2, N * 0.85), (N * 0.8, N * 0.85)], fill=255, width=lw)
    elif name in ("righttriangle", "lefttriangle", "downtriangle", "play"):
        triangle(d, s, n, {"righttriangle": 1, "play": 1, "lefttriangle": 0, "downtriangle": 3}[name])
    elif name in ("add", "plus2", "zoomin", "zoomout", "zoomdefault", "zoomfit", "search"):
        if name.startswith("zoom") or name == "search":
            r = N * 0.28
            d.ellipse([c - r - N * 0.1, c - r - N * 0.1, c + r - N * 0.1, c + r - N * 0.1], outline=255, width=lw)
            d.line([(c + r * 0.55, c + r * 0.55), (N * 0.92, N * 0.92)], fill=255, width=int(lw * 1.5))
            cc, a = c - N * 0.1, r * 0.55
            if name in ("zoomin", "zoomout"):
                d.line([(cc - a, cc), (cc + a, cc)], fill=255, width=lw)
            if name == "zoomin":
                d.line([(cc, cc - a), (cc, cc + a)], fill=255, width=lw)
            if name in ("zoomdefault", "zoomfit"):
                d.ellipse([cc - a / 2, cc - a / 2, cc + a / 2, cc + a / 2], fill=255)
        else:
            a = N * 0.34
            d.line([(c - a, c), (c + a, c)], fill=255, width=int(lw * 1.4))
            d.line([(c, c - a), (c, c + a)], fill=255, width=int(lw * 1.4))
    elif name in ("delete", "close", "cancel", "error", "minus2", "uncheck"):
        a = N * 0.3
        if name == "minus2":
            d.line([(c - a, c), (c + a, c)], fill=255, width=int(lw * 1.4))
        else:
            d.line([(c - a, c - a), (c + a, c + a)], fill=255, width=int(lw * 1.4))
            d.line([(c - a, c + a), (c + a, c - a)], fill=255, width=int(lw * 1.4))
        if name == "error":
            d.ellipse(box(0.04), outline=255, width=lw)
    elif name in ("ok", "enable", "check"):
        d.line([(N * 0.18, N * 0.52), (N * 0.42, N * 0.76), (N * 0.84, N * 0.26)], fill=255, width=int(lw * 1.5),
               joint="curve")
    elif name == "minimize":
        d.line([(N * 0.2, N * 0.75), (N * 0.8, N * 0.75)], fill=255, width=int(lw * 1.4))
    elif name in ("fullscreen", "maximize", "window", "restore", "collapse", "collapseh", "expand"):
        d.rectangle(box(0.16), outline=255, width=lw)
        if name in ("window", "maximize"):
            d.rectangle([N * 0.16, N * 0.16, N * 0.84, N * 0.32], fill=255)
        if name in ("collapse", "collapseh", "expand"):
            arrow(d, s, n, 2 if name == "collapse" else 0 if name == "collapseh" else 3, thin=True)
    elif name in ("help", "question", "info", "notice", "warning"):
        d.ellipse(box(0.04), outline=255, width=lw)
        font = ImageFont.truetype(BOLD_FONT_PATH, int(N * 0.62))
        glyph = {"help": "?", "question": "?", "info": "i", "notice": "i", "warning": "!"}[name]
        d.text((c, c), glyph, fill=255, font=font, anchor="mm")
    elif name in ("lock", "unlock"):
        d.rounded_rectangle([N * 0.2, N * 0.45, N * 0.8, N * 0.92], N * 0.06, fill=255)
        right = N * 0.66 if name == "lock" else N * 0.9
        d.arc([N * 0.3, N * 0.1, N * 0.7, N * 0.62], 180, 360, fill=255, width=lw)
        d.line([(N * 0.3, N * 0.36), (N * 0.3, N * 0.5)], fill=255, width=lw)
        d.line([(right, N * 0.36 if name == "lock" else N * 0.3), (right, N * 0.5)], fill=255, width=lw)
    elif name in ("clipboardcopy", "clipboardpaste", "copy", "paste"):
        d.rounded_rectangle([N * 0.18, N * 0.16, N * 0.82, N * 0.94], N * 0.06, outline=255, width=lw)
        d.rectangle([N * 0.36, N * 0.06, N * 0.64, N * 0.24], fill=255)
        if name.endswith("copy"):
            d.line([(N * 0.32, N * 0.5), (N * 0.68, N * 0.5)], fill=255, width=lw)
            d.line([(N * 0.32, N * 0.7), (N * 0.68, N * 0.7)], fill=255, width=lw)
        else:
            arrow(d, s, n, 3, thin=True)
    elif name in ("eraser", "pencil"):
        if name == "pencil":
            d.line([(N * 0.2, N * 0.8), (N * 0.78, N * 0.22)], fill=255, width=int(lw * 2.2))
            d.polygon([(N * 0.1, N * 0.9), (N * 0.16, N * 0.66), (N * 0.34, N * 0.84)], fill=255)
        else:
            d.polygon([(N * 0.1, N * 0.62), (N * 0.5, N * 0.22), (N * 0.9, N * 0.55), (N * 0.55, N * 0.9)],
                      outline=255, width=lw)
            d.polygon([(N * 0.1, N * 0.62), (N * 0.3, N * 0.42), (N * 0.7, N * 0.78), (N * 0.55, N * 0.9)],
                      fill=255)
    elif name == "selector":
        d.polygon([(N * 0.2, N * 0.1), (N * 0.2, N * 0.85), (N * 0.4, N * 0.66), (N * 0.56, N * 0.94),
                   (N * 0.7, N * 0.88), (N * 0.55, N * 0.6), (N * 0.8, N * 0.6)], fill=255)
    elif name in ("reset", "rotate", "refresh", "update", "loop"):
        d.arc(box(0.14), 40, 330, fill=255, width=lw)
        d.polygon([(N * 0.86, N * 0.1), (N * 0.9, N * 0.46), (N * 0.56, N * 0.36)], fill=255)
    elif name in ("heartfull", "heart"):
        d.ellipse([N * 0.1, N * 0.16, N * 0.52, N * 0.58], fill=255)
        d.ellipse([N * 0.48, N * 0.16, N * 0.9, N * 0.58], fill=255)
        d.polygon([(N * 0.12, N * 0.44), (N * 0.88, N * 0.44), (N * 0.5, N * 0.9)], fill=255)
        if name == "heart":
            d.ellipse([N * 0.3, N * 0.34, N * 0.7, N * 0.64], fill=0)
    elif name in ("save", "saveas"):
        d.rounded_rectangle(box(0.1), N * 0.06, outline=255, width=lw)
        d.rectangle([N * 0.3, N * 0.1, N * 0.7, N * 0.36], fill=255)
        d.rectangle([N * 0.26, N * 0.58, N * 0.74, N * 0.9], outline=255, width=lw)
    elif name in ("graph", "signal", "wave", "curve"):
        pts = [(N * (0.08 + 0.84 * i / 16), c - N * 0.3 * math.sin(i / 16 * 2 * math.pi)) for i in range(17)]
        d.line(pts, fill=255, width=lw, joint="curve")
    elif name in ("pin", "point", "target", "dot", "ring", "record"):
        if name == "pin":
            d.ellipse([N * 0.28, N * 0.08, N * 0.72, N * 0.52], fill=255)
            d.polygon([(N * 0.34, N * 0.4), (N * 0.66, N * 0.4), (N * 0.5, N * 0.95)], fill=255)
        else:
            d.ellipse(box(0.22), fill=255 if name in ("point", "dot", "record") else None, outline=255, width=lw)
    elif name == "bell":
        d.chord([N * 0.18, N * 0.12, N * 0.82, N * 1.1], 180, 360, fill=255)
        d.rectangle([N * 0.18, N * 0.6, N * 0.82, N * 0.74], fill=255)
        d.ellipse([N * 0.42, N * 0.76, N * 0.58, N * 0.92], fill=255)
    elif name == "stepsequencer":
        for i in range(4):
            top = N * (0.2 + 0.15 * (i % 3))
            d.rectangle([N * (0.1 + 0.21 * i), top, N * (0.25 + 0.21 * i), N * 0.9], fill=255)
    elif name in ("presets", "list", "bars", "sort"):
        for i in range(3):
            y = N * (0.24 + 0.26 * i)
            d.line([(N * 0.14, y), (N * 0.86, y)], fill=255, width=int(lw * 1.3))
    elif name in ("randomize", "shuffle"):
        d.rounded_rectangle(box(0.1), N * 0.12, outline=255, width=lw)
        for px, py in ((0.32, 0.32), (0.68, 0.68), (0.5, 0.5)):
            d.ellipse([N * px - N * 0.07, N * py - N * 0.07, N * px + N * 0.07, N * py + N * 0.07], fill=255)
    elif name in ("process", "settings", "power"):
        d.ellipse(box(0.2), outline=255, width=int(lw * 1.5))
        for k in range(8):
            a = k * math.pi / 4
            d.line([(c + math.cos(a) * N * 0.3, c + math.sin(a) * N * 0.3),
                    (c + math.cos(a) * N * 0.46, c + math.sin(a) * N * 0.46)], fill=255, width=int(lw * 1.4))
    elif name in ("www", "network", "cloud"):
        d.ellipse(box(0.08), outline=255, width=lw)
        d.ellipse([N * 0.32, N * 0.08, N * 0.68, N * 0.92], outline=255, width=lw)
        d.line([(N * 0.08, c), (N * 0.92, c)], fill=255, width=lw)
    elif name in ("export", "import", "download", "upload"):
        d.line([(N * 0.15, N * 0.62), (N * 0.15, N * 0.88), (N * 0.85, N * 0.88), (N * 0.85, N * 0.62)],
               fill=255, width=lw)
        arrow(d, s, n, 2 if name in ("export", "upload") else 3)
    elif name in ("replace", "swap", "mix", "split", "merge"):
        arrow(d, s, n, 1, thin=True)
        d.line([(N * 0.12, N * 0.3), (N * 0.88, N * 0.3)], fill=255, width=lw)
        d.line([(N * 0.12, N * 0.7), (N * 0.88, N * 0.7)], fill=255, width=lw)
    elif name == "analyse":
        for i, hgt in enumerate((0.4, 0.7, 0.55, 0.85)):
            d.rectangle([N * (0.1 + 0.21 * i), N * (0.92 - hgt), N * (0.24 + 0.21 * i), N * 0.92], fill=255)
    else:
        # A rounded frame with the name's first letter: a plain, recognisable mark for the rest.
        d.rounded_rectangle(box(0.06), N * 0.18, outline=255, width=lw)
        font = ImageFont.truetype(BOLD_FONT_PATH, int(N * 0.56))
        d.text((c, c + N * 0.02), name[0].upper(), fill=255, font=font, anchor="mm")
    return img.resize((n, n), Image.LANCZOS)


# --------------------------------------------------------------------------------------------
# Cursors: 64 x 64, drawn at twice the display size, with the hot spots the program expects.
# --------------------------------------------------------------------------------------------

CURSORS = ["arrow", "wait", "cross", "ibeam", "link", "no", "pen", "eraser", "selection", "move", "size",
           "arrowud", "arrowlr", "hollow", "spare", "spare"]


def cursor_picture(name):
    s = SUPER
    N = 64 * s
    img = Image.new("RGBA", (N, N), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    black, white = (0, 0, 0, 255), (255, 255, 255, 255)
    u = s  # one stored pixel

    def outlined_polygon(pts):
        d.polygon(pts, fill=white, outline=black)
        d.line(pts + [pts[0]], fill=black, width=3 * u)

    def arrow_shape(x, y, scale=1.0):
        p = [(0, 0), (0, 34), (8, 26), (14, 40), (20, 37), (14, 24), (25, 24)]
        return [((x + px * scale) * u, (y + py * scale) * u) for px, py in p]

    if name in ("arrow", "spare", "selection", "hollow"):
        outlined_polygon(arrow_shape(2, 2) if name != "selection" and name != "hollow" else arrow_shape(10, 0))
        if name == "hollow":
            d.polygon(arrow_shape(10, 0), fill=(0, 0, 0, 0), outline=black)
    elif name == "wait":
        d.ellipse([4 * u, 12 * u, 24 * u, 32 * u], fill=white, outline=black, width=3 * u)
        d.line([(14 * u, 22 * u), (14 * u, 15 * u)], fill=black, width=3 * u)
        d.line([(14 * u, 22 * u), (20 * u, 22 * u)], fill=black, width=3 * u)
    elif name in ("cross", "move", "size"):
        cx, cy = {"cross": (25, 22), "move": (35, 33), "size": (30, 18)}[name]
        for w, col in ((7 * u, black), (3 * u, white)):
            d.line([((cx - 14) * u, cy * u), ((cx + 14) * u, cy * u)], fill=col, width=w)
            d.line([(cx * u, (cy - 14) * u), (cx * u, (cy + 14) * u)], fill=col, width=w)
    elif name == "ibeam":
        for w, col in ((7 * u, black), (3 * u, white)):
            d.line([(13 * u, 5 * u), (13 * u, 33 * u)], fill=col, width=w)
            d.line([(7 * u, 5 * u), (19 * u, 5 * u)], fill=col, width=w)
            d.line([(7 * u, 33 * u), (19 * u, 33 * u)], fill=col, width=w)
    elif name == "link":
        d.rounded_rectangle([12 * u, 1 * u, 26 * u, 30 * u], 7 * u, fill=white, outline=black, width=3 * u)
        d.rounded_rectangle([6 * u, 18 * u, 34 * u, 44 * u], 9 * u, fill=white, outline=black, width=3 * u)
    elif name == "no":
        d.ellipse([12 * u, 5 * u, 38 * u, 31 * u], outline=black, width=7 * u)
        d.ellipse([14 * u, 7 * u, 36 * u, 29 * u], outline=(200, 30, 30, 255), width=4 * u)
        d.line([(16 * u, 10 * u), (34 * u, 26 * u)], fill=(200, 30, 30, 255), width=4 * u)
    elif name in ("pen", "eraser"):
        x, y = {"pen": (8, 0), "eraser": (14, 5)}[name]
        pts = [(x, y), (x + 6, y + 4), (x + 30, y + 28), (x + 24, y + 34), (x + 2, y + 8)]
        outlined_polygon([(px * u, py * u) for px, py in pts])
    elif name in ("arrowud", "arrowlr"):
        cx, cy = (30, 23) if name == "arrowud" else (36, 16)
        if name == "arrowud":
            pts = [(0, -16), (8, -6), (3, -6), (3, 6), (8, 6), (0, 16), (-8, 6), (-3, 6), (-3, -6), (-8, -6)]
        else:
            pts = [(-16, 0), (-6, -8), (-6, -3), (6, -3), (6, -8), (16, 0), (6, 8), (6, 3), (-6, 3), (-6, 8)]
        outlined_polygon([((cx + px) * u, (cy + py) * u) for px, py in pts])
    return img.resize((64, 64), Image.LANCZOS)


# --------------------------------------------------------------------------------------------
# The styles
# --------------------------------------------------------------------------------------------

THEMES = {
    "Charcoal": dict(
        background="3A3D42", window_top="464A50", window_bottom="33363B", panel="2F3236", control="26282C",
        edit="1D1F22", border="17181A", light="5A5F66", accent="E08A2E", text="E6E6E6", face_top="5A5F66",
        face_bottom="43474D", face_hl="6A7078", face_clicked="2E3135", mark="F0F0F0", main=["3A3D42", "2A2C30",
                                                                                           "E6E6E6", "E08A2E",
                                                                                           "00000000"]),
    "Porcelain": dict(
        background="E9E6E1", window_top="F3F1ED", window_bottom="E2DED8", panel="F4F2EE", control="FFFFFF",
        edit="FFFFFF", border="A8A39B", light="FFFFFF", accent="2E7FD0", text="202020", face_top="FBFAF8",
        face_bottom="E4E0DA", face_hl="FFFFFF", face_clicked="D2CDC5", mark="202020", main=["E9E6E1", "C9C4BC",
                                                                                           "202020", "2E7FD0",
                                                                                           "FFFFFF00"]),
}

# The eight colour schemes of Charcoal: name, main colours 0 to 4, inverted. Main colour 4 is the
# tint that GPU windows lay over their whole frame: transparent, so that they show the same picture
# as the software drawer; a user who wants the tint picks its colour in the settings window.
SCHEMES = [
    ("Charcoal", ["3A3D42", "2A2C30", "E6E6E6", "E08A2E", "00000000"], 0),
    ("Slate", ["3B4350", "29303A", "E2E8F0", "5FA8E8", "00000000"], 0),
    ("Moss", ["3A4238", "2B312A", "E4EADF", "8CC152", "00000000"], 0),
    ("Plum", ["433A45", "302A32", "EDE4EE", "C06BD0", "00000000"], 0),
    ("Ember", ["443834", "322925", "F0E6E0", "E85A3C", "00000000"], 0),
    ("Ocean", ["2F4046", "223035", "DDEEF2", "36B6C8", "00000000"], 0),
    ("Paper", ["3A3D42", "2A2C30", "E6E6E6", "2E7FD0", "FFFFFF00"], 1),
    ("Sand", ["4A4438", "383328", "F2EBDD", "D8B04A", "00000000"], 0),
]


class StyleBuilder:
    def __init__(self, name, theme):
        self.name = name
        self.t = {k: (hexrgb(v) if isinstance(v, str) else v) for k, v in theme.items()}
        self.lib = Library()
        self.items = []
        self.count = 0
        # Texts are light on this style's faces (not inverted) or dark (inverted); the accent
        # colour's faces take the opposite of whatever suits the accent.
        light = sum(self.t["background"]) > 3 * 128
        self.inversion = "Inverted" if light else "Not inverted"
        r, g, b = self.t["accent"]
        self.accent_inversion = "Inverted" if (r * 19595 + g * 38469 + b * 7471) // 65536 >= 128 else "Not inverted"

    def image(self, img, prefix, jpeg=False):
        """Adds an image resource (TGA, or JPEG for opaque textures) and returns its id."""
        self.count += 1
        rid = "%s%d" % (prefix, self.count)
        self.lib.add(rid, jpeg_bytes(img) if jpeg else tga_bytes(img), compress=not jpeg)
        return rid

    def state_xml(self, state, rid, corner, extra="", inversion=None):
        c2 = corner * 2
        return '<%s inversion="%s"%s><image id="%s" Oversampling="2" hcorner="%d" vcorner="%d"/></%s>' % (
            state, inversion or self.inversion, extra, rid, c2, c2, state)

    def face_states(self, prefix, w, h, radius, tops, border=None, corner=None, inner=True, normal_extra=""):
        """State images of a raised face: normal, hl, clicked, clickedhl, focused, disabled."""
        t = self.t
        border = border or t["border"]
        corner = corner if corner is not None else radius + 1
        out = []
        looks = {
            "normal": (t["face_top"], t["face_bottom"], border),
            "hl": (t["face_hl"], t["face_top"], border),
            "focused": (t["face_top"], t["face_bottom"], t["accent"]),
            "focusedhl": (t["face_hl"], t["face_top"], t["accent"]),
            "clicked": (t["face_clicked"], t["face_bottom"], border),
            "clickedhl": (t["face_clicked"], t["face_top"], t["accent"]),
            "disabled": (mix(t["face_top"], t["background"], 0.6), mix(t["face_bottom"], t["background"], 0.6),
                         mix(border, t["background"], 0.5)),
        }
        for state in tops:
            top, bottom, edge = looks[state]
            img = rounded_panel(w * 2, h * 2, radius * 2, top, bottom, edge, 2,
                                lighten(top, 0.25) + (120,) if inner else None)
            extra = normal_extra if state == "normal" else ""
            out.append(self.state_xml(state, self.image(img, prefix), corner, extra))
        return "".join(out)

    def flat(self, prefix, w, h, radius, fill, edge, states=("normal",), accent_states=()):
        out = []
        for state in states:
            border = self.t["accent"] if state in accent_states else edge
            img = rounded_panel(w * 2, h * 2, radius * 2, fill, fill, border, 2)
            out.append(self.state_xml(state, self.image(img, prefix), radius + 1))
        return "".join(out)

    def caption(self, tag, height, size):
        t = self.t
        img = rounded_panel(16, height * 2, 0, lighten(t["window_top"], 0.06), t["window_top"], None)
        rid = self.image(img, "cap")
        # The element's own image is oversampled, so the style reads the caption's heights in image
        # pixels and halves them: a band of `height` screen pixels is written at twice that.
        # The normal font's line is taller than the small band: small captions take the small font.
        font = ' captionfont="small"' if tag == "smallcaption" else ""
        return ('<%s captionheight="%d" topborder="%d"%s inversion="%s"><normal><image id="%s" '
                'Oversampling="2" hcorner="2" vcorner="2"/></normal></%s>') % (
                    tag, height * 2, 2 * 2, font, self.inversion, rid, tag)

    def background(self, tag, fill_top, fill_bottom, texture):
        t = self.t
        if texture:
            img = noise_texture((128, 128), fill_top, 3, len(tag) * 7919)
            rid = self.image(img, "tex", jpeg=True)
            normal = '<normal inversion="%s"><image id="%s" Oversampling="2" fill="Pattern"/></normal>' % (
                self.inversion, rid)
        else:
            img = rounded_panel(32, 32, 4, fill_top, fill_bottom, t["border"], 2)
            rid = self.image(img, "bg")
            normal = '<normal inversion="%s"><image id="%s" Oversampling="2" hcorner="10" vcorner="10"/></normal>' % (
                self.inversion, rid)
        captions = "".join(self.caption(c, h, s) for c, h, s in (("smallcaption", 14, 3), ("normalcaption", 20, 2),
                                                                  ("largecaption", 26, 1)))
        return '<%s><image borderx="8" bordery="8">%s</image>%s</%s>' % (tag, normal, captions, tag)

    def build(self):
        t = self.t
        x = []
        x.append(self.background("window", t["window_top"], t["window_bottom"], texture=True))
        x.append(self.background("panel", t["panel"], t["panel"], texture=False))
        x.append(self.background("control", t["control"], t["control"], texture=False))
        x.append(self.background("display", lighten(t["control"], -0.2), t["control"], texture=False))
        x.append(self.background("editor", t["edit"], t["edit"], texture=False))
        x.append(self.background("menu", t["panel"], t["panel"], texture=False))
        edit_states = self.flat("edit", 16, 16, 3, t["edit"], t["border"], ("normal", "focused", "hl", "disabled"),
                                ("focused",))
        # A collapsible field (the presets window's information) folds to its small caption band, so
        # the edit carries the same small caption as the panels: without one it folds to a bare strip.
        x.append('<edit><image borderx="8" bordery="6" contentoffsetx="0">%s</image>%s'
                 '<normalcaption captionheight="32" topborder="0"/></edit>' % (
                     edit_states, self.caption("smallcaption", 14, 3)))
        x.append('<value borderx="8" bordery="4">%s</value>' % self.face_states(
            "val", 16, 16, 3, ("normal", "hl", "clicked", "disabled")))
        x.append('<selector borderx="8" bordery="4">%s</selector>' % self.face_states(
            "sel", 16, 16, 3, ("normal", "hl", "clicked", "disabled")))
        faces = ("normal", "hl", "focused", "focusedhl", "clicked", "clickedhl", "disabled")
        x.append('<button contentmovex="1" contentmovey="1"><image borderx="12" bordery="8" '
                 'deflayoutborderx="2" deflayoutbordery="2">%s</image></button>'
                 % self.face_states("btn", 24, 22, 4, faces, normal_extra=' changecolorbycolorize="160"'))
        x.append('<captionbutton><image borderx="4" bordery="4">%s</image></captionbutton>' % self.face_states(
            "cbt", 16, 16, 3, ("normal", "hl", "clicked", "disabled"), inner=False))
        x.append(self.check_element("checkbox", round_box=False))
        x.append(self.check_element("radiobutton", round_box=True))
        x.append(self.tracker("tracker", 40, 8))
        x.append(self.tracker("progressbar", 40, 12))
        x.append(self.knob("knob", 32))
        x.append(self.knob("rotator", 24))
        x.append(self.scrollbar("hscrollbar", vertical=False))
        x.append(self.scrollbar("vscrollbar", vertical=True))
        x.append(self.list_element("tabset", 28, 22))
        x.append(self.list_element("menubar", 20, 20))
        x.append(self.check_icons())
        sel_fill = "%02X%02X%02X" % t["accent"]
        x.append('<listcontrol><selector color="%s60" gradient="0" cornertype="Normal"/>'
                 '<selecteditem color="%s" gradient="12" cornertype="Round" cornersize="2" inversion="Automatic"/>'
                 '</listcontrol>' % (sel_fill, sel_fill))
        x.append('<treecontrol parentcrossoffset="3" invertlinecolor="0"/>')
        x.append(self.splitter())
        x.append(self.colors_and_rendering())
        x.append(self.fonts())
        self.std_bitmaps()
        # Every state that does not say otherwise draws its texts the style's way.
        return "".join(x).replace("<normal>", '<normal inversion="%s">' % self.inversion)

    def check_element(self, tag, round_box):
        t = self.t
        box = []
        for state in ("normal", "hl", "clicked", "disabled"):
            fill = {"normal": t["edit"], "hl": lighten(t["edit"], 0.08), "clicked": t["face_clicked"],
                    "disabled": mix(t["edit"], t["background"], 0.6)}[state]
            img = draw_shape((28, 28), lambda d, s, fill=fill: (
                d.ellipse if round_box else lambda r, **k: d.rounded_rectangle(r, 5 * s, **k))(
                [s, s, 27 * s - 1, 27 * s - 1], fill=fill + (255,), outline=t["border"] + (255,), width=2 * s))
            box.append(self.state_xml(state, self.image(img, "chk"), 6))

        def mark(kind):
            def paint(d, s):
                if kind == "on" and round_box:
                    d.ellipse([8 * s, 8 * s, 20 * s, 20 * s], fill=t["accent"] + (255,))
                elif kind == "on":
                    d.line([(7 * s, 14 * s), (12 * s, 19 * s), (21 * s, 8 * s)], fill=t["accent"] + (255,),
                           width=4 * s, joint="curve")
                elif kind == "grayed":
                    d.line([(8 * s, 14 * s), (20 * s, 14 * s)], fill=t["accent"] + (255,), width=4 * s)
            return draw_shape((28, 28), paint)
        marks = "".join('<%s><normal><image id="%s" Oversampling="2"/></normal></%s>' % (
            k, self.image(mark(k), "mark"), k) for k in ("on", "off", "grayed"))
        return '<%s contentspace="4"><image borderx="2" bordery="2">%s</image>%s</%s>' % (tag, "".join(box), marks,
                                                                                           tag)

    def tracker(self, tag, w, h):
        t = self.t
        track = rounded_panel(w * 2, h * 2, h, lighten(t["edit"], -0.1), t["edit"], t["border"], 2)
        fill = rounded_panel(w * 2, h * 2, h, lighten(t["accent"], 0.15), t["accent"], None)
        pointer = draw_shape((h * 2, h * 2), lambda d, s: d.ellipse(
            [s, s, (2 * h - 1) * s - 1, (2 * h - 1) * s - 1], fill=t["face_top"] + (255,),
            outline=t["border"] + (255,), width=2 * s))
        c = h - 1
        return ('<%s enablepointer="1"><image borderx="2" bordery="2"><normal><image id="%s" Oversampling="2" '
                'hcorner="%d" vcorner="%d"/></normal></image><selector><normal><image id="%s" Oversampling="2" '
                'hcorner="%d" vcorner="%d"/></normal></selector><pointer><normal><image id="%s" '
                'Oversampling="2"/></normal></pointer></%s>') % (
            tag, self.image(track, "trk"), c * 2, c * 2, self.image(fill, "trk"), c * 2, c * 2,
            self.image(pointer, "trk"), tag)

    def knob(self, tag, size):
        """A frame strip: 16 square frames, the pointer turning through 270 degrees."""
        t = self.t
        frames = 16
        S = size * 2
        strip = Image.new("RGBA", (S, S * frames), (0, 0, 0, 0))
        for k in range(frames):
            angle = math.radians(135 + 270 * k / (frames - 1))

            def paint(d, s, angle=angle):
                R = S * s
                d.ellipse([2 * s, 2 * s, R - 2 * s, R - 2 * s], fill=t["face_top"] + (255,),
                          outline=t["border"] + (255,), width=3 * s)
                cx = R / 2
                d.line([(cx + math.cos(angle) * R * 0.12, cx + math.sin(angle) * R * 0.12),
                        (cx + math.cos(angle) * R * 0.4, cx + math.sin(angle) * R * 0.4)],
                       fill=t["accent"] + (255,), width=4 * s)
            strip.paste(draw_shape((S, S), paint), (0, k * S))
        return ('<%s><image borderx="0" bordery="0"><normal><image id="%s" Oversampling="2"/></normal></image>'
                '</%s>') % (tag, self.image(strip, "knob"), tag)

    def scrollbar(self, tag, vertical):
        t = self.t
        w, h = (12, 32) if vertical else (32, 12)
        track = rounded_panel(w * 2, h * 2, 5, lighten(t["control"], -0.1), t["control"], t["border"], 2)
        thumb = {}
        for state, top in (("normal", t["face_top"]), ("hl", t["face_hl"]), ("clicked", t["face_clicked"])):
            thumb[state] = rounded_panel(w * 2, h * 2, 5, top, t["face_bottom"], t["border"], 2)
        locator = "".join(self.state_xml(s, self.image(img, "scr"), 6) for s, img in thumb.items())
        return ('<%s scrollbarsize="12"><image borderx="0" bordery="0"><normal><image id="%s" Oversampling="2" '
                'hcorner="12" vcorner="12"/></normal></image><locator>%s</locator></%s>') % (
            tag, self.image(track, "scr"), locator, tag)

    def list_element(self, tag, w, h):
        t = self.t
        back = rounded_panel(16, h * 2, 0, t["panel"], t["panel"], None)
        item = self.face_states("lst", w, h, 3, ("normal", "hl", "disabled"), inner=False)
        selected = rounded_panel(w * 2, h * 2, 6, lighten(t["accent"], 0.1), t["accent"], t["border"], 2)
        return ('<%s><image><normal><image id="%s" Oversampling="2"/></normal></image><item>%s</item>'
                '<selecteditem borderx="10" bordery="4"><normal inversion="%s"><image id="%s" Oversampling="2" '
                'hcorner="8" vcorner="8"/></normal></selecteditem></%s>') % (
            tag, self.image(back, "lst"), item, self.accent_inversion, self.image(selected, "lst"), tag)

    def splitter(self):
        t = self.t
        grip_v = draw_shape((12, 40), lambda d, s: [d.ellipse([4 * s, (8 + 9 * i) * s, 8 * s, (12 + 9 * i) * s],
                                                               fill=t["light"] + (255,)) for i in range(3)])
        grip_h = grip_v.rotate(90, expand=True)
        return ('<splitter><vimage><normal><image id="%s" Oversampling="2" fill="Disabled" hfill="Disabled" '
                'vfill="Disabled"/></normal></vimage><himage><normal><image id="%s" Oversampling="2"/></normal>'
                '</himage></splitter>') % (self.image(grip_v, "spl"), self.image(grip_h, "spl"))

    def check_icons(self):
        def mask(kind):
            def paint(d, s):
                if kind == "on":
                    d.line([(2 * s, 6 * s), (5 * s, 9 * s), (10 * s, 2 * s)], fill=(255, 255, 255, 255),
                           width=2 * s, joint="curve")
                elif kind == "grayed":
                    d.line([(2 * s, 6 * s), (10 * s, 6 * s)], fill=(255, 255, 255, 255), width=2 * s)
            return draw_shape((12, 12), paint).split()[3]
        ids = []
        for kind in ("on", "off", "grayed"):
            self.count += 1
            rid = "cicon%d" % self.count
            self.lib.add(rid, mask_bytes(mask(kind)), compress=True)
            ids.append(rid)
        return '<controlcheckbox iconon="%s" iconoff="%s" icongrayed="%s" alpha="230"/>' % tuple(ids)

    def colors_and_rendering(self):
        shadow = 60 if self.name == "Charcoal" else 0
        elems = "".join('<%s textshadowalpha="%d"/>' % (e, shadow) for e in ("window", "panel", "button", "tabset"))
        return ('<colors red="E04040" green="40C040" blue="4080E0" disabledalpha="0.45" focusedalpha="1" '
                'highlightedalpha="1" clickedalpha="1"/><contentrendering>%s</contentrendering>') % elems

    def fonts(self):
        self.lib.add("fontregular", open(FONT_PATH, "rb").read(), compress=False)
        sizes = [("normal", 12, 0, 0), ("bold", 12, 1, 0), ("italic", 12, 0, 1), ("small", 10, 0, 0),
                 ("large1", 14, 0, 0), ("large2", 18, 0, 0), ("large3", 24, 1, 0)]
        rows = "".join('<%s height="%d" id="fontregular"><face name="DejaVu Sans" bold="%d" italic="%d"/></%s>' % (
            n, h, b, i, n) for n, h, b, i in sizes)
        return "<fonts>%s</fonts>" % rows

    def std_bitmaps(self):
        t = self.t
        marks = {"yes": ((60, 170, 80), "ok"), "no": ((200, 60, 60), "delete"), "notice": ((60, 130, 210), "info"),
                 "question": ((60, 130, 210), "question"), "exclamation": ((220, 160, 40), "warning")}
        for name, (color, icon) in marks.items():
            img = draw_shape((48, 48), lambda d, s, color=color: d.ellipse(
                [2 * s, 2 * s, 46 * s - 1, 46 * s - 1], fill=color + (255,)))
            glyph = icon_picture(icon if icon not in ("info", "question", "warning") else icon, 30)
            if icon in ("info", "question", "warning"):
                # Only the glyph inside the ring: a white mark on the disc.
                glyph = icon_picture({"info": "notice", "question": "question", "warning": "warning"}[icon], 40)
                glyph = glyph.crop((5, 5, 35, 35))
            white = Image.new("RGBA", glyph.size, (255, 255, 255, 255))
            img.paste(white, (9, 9), glyph)
            self.lib.add("bitmap" + name, tga_bytes(img), compress=True)

    def root_attributes(self):
        main = self.t["main"]
        attrs = " ".join('MainColor%d="%s"' % (i, c) for i, c in enumerate(main))
        return attrs + (' NoColor2ForTextAndShapes="0" DefaultListBoxItemHeight="18" DefaultTreeItemHeight="18" '
                        'TabSetLeftSize="8" TabSetRightSize="8" ValueButtonAlpha="80" EnableUpperCase="1"')

    def save(self):
        body = self.build()
        self.lib.save(os.path.join(OUT, self.name + ".ystyle"), body, self.root_attributes())


def write_presets():
    rows = []
    for name, colors, inverted in SCHEMES:
        attrs = " ".join('MainColor%d="%s"' % (i, c if len(c) == 8 else c + "FF") for i, c in enumerate(colors))
        rows.append('<preset name=%s %s InvertColors="%d" EnableUpperCase="1"/>' % (quoteattr(name), attrs, inverted))
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n<StyleSettings_Charcoalpresets>\n%s\n'
            '</StyleSettings_Charcoalpresets>\n') % "\n".join(rows)
    with open(os.path.join(OUT, "StyleSettings_Charcoal.presets"), "w", encoding="utf-8") as f:
        f.write(text)


def c_array(name, blobs):
    lines = []
    for i, blob in enumerate(blobs):
        body = ",".join(str(b) for b in blob)
        lines.append("const uint8_t k%s%d[] = {%s};" % (name, i, body))
    table = ",\n    ".join("{%d, k%s%d}" % (len(b), name, i) for i, b in enumerate(blobs))
    return "\n".join(lines), table


def keyboard_masks():
    """The controls' built-in masks: the edit's keyboard button (compressed), and the on-screen
    keyboard's Enter (24 x 12) and Backspace (20 x 5) marks, stored plain."""
    def keyboard(d, s):
        d.rounded_rectangle([1 * s, 3 * s, 15 * s - 1, 12 * s - 1], 2 * s, outline=(255, 255, 255, 255), width=s)
        for row in range(2):
            for col in range(5):
                x, y = (3 + 2 * col) * s, (5 + 2 * row) * s
                d.rectangle([x, y, x + s - 1, y + s - 1], fill=(255, 255, 255, 255))
        d.rectangle([5 * s, 9 * s, 11 * s - 1, 10 * s - 1], fill=(255, 255, 255, 255))
    key = draw_shape((16, 14), keyboard).split()[3]
    enter = Image.new("L", (24, 12), 0)
    d = ImageDraw.Draw(enter)
    d.line([(21, 1), (21, 6)], fill=255)
    d.line([(2, 6), (21, 6)], fill=255)
    d.polygon([(2, 6), (6, 4), (6, 8)], fill=255)
    back = Image.new("L", (20, 5), 0)
    d = ImageDraw.Draw(back)
    d.line([(0, 2), (19, 2)], fill=255)
    d.polygon([(0, 2), (8, 0), (8, 4)], fill=255)
    return zlib.compress(mask_bytes(key), 9), mask_bytes(enter), mask_bytes(back)


def program_icon():
    """"ico.tga": the program's caption picture, 88 x 88 (shown at half its size)."""
    def paint(d, s):
        d.rounded_rectangle([2 * s, 2 * s, 86 * s - 1, 86 * s - 1], 18 * s, fill=(58, 61, 66, 255),
                            outline=(23, 24, 26, 255), width=2 * s)
        d.rounded_rectangle([14 * s, 56 * s, 74 * s, 74 * s], 5 * s, fill=(224, 138, 46, 255))
        d.polygon([(30 * s, 20 * s), (58 * s, 20 * s), (58 * s, 36 * s), (68 * s, 36 * s), (44 * s, 56 * s),
                   (20 * s, 36 * s), (30 * s, 36 * s)], fill=(230, 230, 230, 255))
    return tga_bytes(draw_shape((88, 88), paint))


def write_assets():
    names = icon_names()
    large = [zlib.compress(mask_bytes(icon_picture(n, 26)), 9) for n in names]
    small = [zlib.compress(mask_bytes(icon_picture(n, 13)), 9) for n in names]
    cursors = [zlib.compress(tga_bytes(cursor_picture(n)), 9) for n in CURSORS]
    parts = ["// Generated by tools/gen_styles.py; do not edit.", "", '#include "gui/style/YStyleAssets.h"', "",
             "namespace {"]
    tables = {}
    for label, blobs in (("Large", large), ("Small", small), ("Cursor", cursors)):
        arrays, table = c_array(label, blobs)
        parts.append(arrays)
        tables[label] = table
    keyboard, enter, backspace = keyboard_masks()
    for label, blob in (("KeyboardMask", keyboard), ("EnterMask", enter), ("BackspaceMask", backspace)):
        parts.append("const uint8_t k%sBytes[] = {%s};" % (label, ",".join(str(b) for b in blob)))
    parts.append("} // namespace")
    parts.append("")
    parts.append("const YBuiltInBlob kKeyboardIconMask = {%d, kKeyboardMaskBytes};" % len(keyboard))
    parts.append("const YBuiltInBlob kEnterIconMask = {%d, kEnterMaskBytes};" % len(enter))
    parts.append("const YBuiltInBlob kBackspaceIconMask = {%d, kBackspaceMaskBytes};" % len(backspace))
    parts.append("const YBuiltInBlob kLargeIconMasks[138] = {\n    %s};" % tables["Large"])
    parts.append("const YBuiltInBlob kSmallIconMasks[138] = {\n    %s};" % tables["Small"])
    parts.append("const YBuiltInBlob kCursorImages[16] = {\n    %s};" % tables["Cursor"])
    with open(os.path.join(ROOT, "src", "gui", "style", "YStyleAssets.cpp"), "w") as f:
        f.write("\n".join(parts) + "\n")
    # The icon sheet: every icon at both sizes, to look at.
    sheet = Image.new("L", (23 * 30, 6 * 46), 0)
    for i in range(138):
        sheet.paste(icon_picture(names[i], 26), ((i % 23) * 30, (i // 23) * 46))
        sheet.paste(icon_picture(names[i], 13), ((i % 23) * 30 + 6, (i // 23) * 46 + 29))
    return sheet


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, theme in THEMES.items():
        StyleBuilder(name, theme).save()
    write_presets()
    with open(os.path.join(OUT, "ico.tga"), "wb") as f:
        f.write(program_icon())
    sheet = write_assets()
    if os.environ.get("KW_ICON_SHEET"):
        sheet.save(os.environ["KW_ICON_SHEET"])


if __name__ == "__main__":
    main()
