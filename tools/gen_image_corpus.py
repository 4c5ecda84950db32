#!/usr/bin/env python3
"""Writes the image reader test corpus with the Python imaging library and records how that library
decodes each file, as an independent reference for the framework's readers.

    gen_image_corpus.py corpus <folder>     every picture, and manifest.txt listing
                                            "<file> <width> <height> <reference>" where the reference
                                            holds the picture's RGBA bytes as the library decodes them
    gen_image_corpus.py dump <file> <out>   the RGBA bytes of one picture, "<width> <height>" printed
    gen_image_corpus.py bicubic <out>       a Catmull-Rom reference for the bitmap sampler (numpy)

Files the library cannot write (interlaced PNG, TIFF in separate planes, in tiles or of 16-bit samples, YIMG) are written here by
hand and still decoded by the library where it reads them.
"""
import io
import os
import random
import struct
import sys
import zlib

from PIL import Image


def picture(mode, size, seed):
    """A picture with smooth gradients, sharp edges and noise, so that every decoder path is used."""
    rng = random.Random(seed)
    w, h = size
    rgba = Image.new("RGBA", size)
    px = rgba.load()
    for y in range(h):
        for x in range(w):
            noise = rng.randrange(64)
            px[x, y] = ((x * 255 // max(1, w - 1)) ^ noise & 0x0F,
                        (y * 255 // max(1, h - 1)),
                        255 - ((x + y) * 7 % 256) if (x // 4 + y // 4) % 2 else noise * 3,
                        (x * 17 + y * 5 + noise) % 256)
    if mode == "P":
        return rgba.convert("RGB").quantize(colors=40, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    return rgba.convert(mode)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def interlaced_png(img):
    """An 8-bit RGBA PNG in Adam7 order (the library writes no interlaced PNG)."""
    w, h = img.size
    raw = img.tobytes()
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    data = bytearray()
    for x0, y0, dx, dy in passes:
        if x0 >= w or y0 >= h:
            continue
        for y in range(y0, h, dy):
            data.append(0)
            for x in range(x0, w, dx):
                data += raw[(y * w + x) * 4:(y * w + x) * 4 + 4]
    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 1)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(bytes(data)))
            + png_chunk(b"IEND", b""))


def planar_tiff(img, extra=2):
    """An uncompressed little-endian LA or RGB(A) TIFF with one strip per plane (planar configuration 2),
    its last sample of the extra-sample kind given (0 unspecified, 1 premultiplied alpha, 2 alpha)."""
    w, h = img.size
    bands = img.split()
    planes = [b.tobytes() for b in bands]
    n = len(planes)
    entries = []
    header_size = 8
    ifd_size = 2 + 12 * 13 + 4
    bits_at = header_size + ifd_size
    offsets_at = bits_at + 2 * n
    counts_at = offsets_at + 4 * n
    data_at = counts_at + 4 * n
    strips = [data_at + i * w * h for i in range(n)]

    def entry(tag, kind, count, value):
        entries.append(struct.pack("<HHII", tag, kind, count, value))
    entry(256, 4, 1, w)
    entry(257, 4, 1, h)
    # Two 16-bit values fit the entry itself, and must stand there.
    entry(258, 3, n, 8 | 8 << 16) if n == 2 else entry(258, 3, n, bits_at)
    entry(259, 3, 1, 1)
    entry(262, 3, 1, 2 if n >= 3 else 1)
    entry(273, 4, n, offsets_at)
    entry(277, 3, 1, n)
    entry(278, 4, 1, h)
    entry(279, 4, n, counts_at)
    entry(282, 4, 1, 0)  # resolutions are left out below: keep the count of 13 with harmless tags
    entry(284, 3, 1, 2)
    entry(296, 3, 1, 1)
    entry(338, 3, 1, extra) if n in (2, 4) else entry(305, 2, 1, 0)
    entries.sort(key=lambda e: struct.unpack("<H", e[:2])[0])
    entries = [e for e in entries if struct.unpack("<H", e[:2])[0] != 282]
    entries.append(struct.pack("<HHII", 65000, 3, 1, 0))
    ifd = struct.pack("<H", len(entries)) + b"".join(entries) + struct.pack("<I", 0)
    out = b"II*\x00" + struct.pack("<I", 8) + ifd
    out += struct.pack("<%dH" % n, *([8] * n))
    out += struct.pack("<%dI" % n, *strips)
    out += struct.pack("<%dI" % n, *([w * h] * n))
    return out + b"".join(planes)


def tiff16(samples, seed, size):
    """An uncompressed little-endian RGB or RGBA TIFF of 16-bit samples in one strip, from random
    levels (the library writes no such file but reads it, keeping each sample's high byte)."""
    rng = random.Random(seed)
    w, h = size
    levels = [rng.randrange(65536) for _ in range(w * h * samples)]
    data = struct.pack("<%dH" % len(levels), *levels)
    entries = []

    def entry(tag, kind, count, value):
        entries.append(struct.pack("<HHII", tag, kind, count, value))
    count = 10 + (samples == 4)
    bits_at = 8 + 2 + 12 * count + 4
    data_at = bits_at + 2 * samples
    entry(256, 4, 1, w)
    entry(257, 4, 1, h)
    entry(258, 3, samples, bits_at)
    entry(259, 3, 1, 1)
    entry(262, 3, 1, 2)
    entry(273, 4, 1, data_at)
    entry(277, 3, 1, samples)
    entry(278, 4, 1, h)
    entry(279, 4, 1, len(data))
    entry(284, 3, 1, 1)
    if samples == 4:
        entry(338, 3, 1, 2)
    ifd = struct.pack("<H", len(entries)) + b"".join(entries) + struct.pack("<I", 0)
    return b"II*\x00" + struct.pack("<I", 8) + ifd + struct.pack("<%dH" % samples, *([16] * samples)) + data


def tiled_tiff(img, tile=16, extra=2):
    """An uncompressed little-endian RGB, RGBA or palette TIFF in tiles of tile x tile pixels, the tiles
    at the right and bottom edges reaching past the picture (the library writes no tiles but reads them);
    an RGBA picture's alpha of the extra-sample kind given, as planar_tiff takes it."""
    w, h = img.size
    n = len(img.getbands())
    across, down = (w + tile - 1) // tile, (h + tile - 1) // tile
    tiles = []
    for ty in range(down):
        for tx in range(across):
            part = Image.new(img.mode, (tile, tile))
            part.paste(img.crop((tx * tile, ty * tile, min(w, tx * tile + tile), min(h, ty * tile + tile))))
            tiles.append(part.tobytes())
    count = len(tiles)
    entries = []

    def entry(tag, kind, values, value):
        entries.append(struct.pack("<HHII", tag, kind, values, value))
    mapped = img.mode == "P"
    fields = 11 + (n == 4) + mapped
    bits_at = 8 + 2 + 12 * fields + 4
    offsets_at = bits_at + 2 * n
    counts_at = offsets_at + 4 * count
    map_at = counts_at + 4 * count
    data_at = map_at + (2 * 768 if mapped else 0)
    entry(256, 4, 1, w)
    entry(257, 4, 1, h)
    entry(258, 3, n, bits_at if n > 1 else 8)
    entry(259, 3, 1, 1)
    entry(262, 3, 1, 3 if mapped else 2)
    entry(277, 3, 1, n)
    entry(284, 3, 1, 1)
    entry(322, 3, 1, tile)
    entry(323, 3, 1, tile)
    entry(324, 4, count, offsets_at)
    entry(325, 4, count, counts_at)
    if mapped:
        entry(320, 3, 768, map_at)
    if n == 4:
        entry(338, 3, 1, extra)
    entries.sort(key=lambda e: struct.unpack("<H", e[:2])[0])
    ifd = struct.pack("<H", len(entries)) + b"".join(entries) + struct.pack("<I", 0)
    offsets = [data_at + i * len(tiles[0]) for i in range(count)]
    return (b"II*\x00" + struct.pack("<I", 8) + ifd + struct.pack("<%dH" % n, *([8] * n))
            + struct.pack("<%dI" % count, *offsets) + struct.pack("<%dI" % count, *[len(t) for t in tiles])
            + (colour_map(img) if mapped else b"") + b"".join(tiles))


def colour_map(img):
    """A TIFF colour map: 256 red, then green, then blue levels of 16 bits."""
    palette = (img.getpalette() + [0] * 768)[:768]
    return struct.pack("<768H", *[palette[i * 3 + c] * 257 for c in range(3) for i in range(256)])


def yimg(img, kind):
    """The framework's picture file: type 0 zlib BGRA, type 1 JPEG colours and zlib alpha."""
    w, h = img.size
    head = b"YIMG" + struct.pack("<Iii", kind, w, h)
    r, g, b, a = img.split()
    if kind == 0:
        return head + zlib.compress(Image.merge("RGBA", (b, g, r, a)).tobytes())
    jpeg = io.BytesIO()
    img.convert("RGB").save(jpeg, "JPEG", quality=92)
    return head + struct.pack("<I", len(jpeg.getvalue())) + jpeg.getvalue() + zlib.compress(a.tobytes())


def local_palette_gif(img):
    """A GIF whose picture brings its own colour table, the global one holding other colours."""
    out = io.BytesIO()
    img.save(out, "GIF", interlace=False)
    data = bytearray(out.getvalue())
    bits = data[10] & 7
    table_end = 13 + 3 * (2 << bits)
    table = bytes(data[13:table_end])
    data[13:table_end] = bytes(255 - v for v in table)
    at = table_end
    while data[at] == 0x21:
        at += 2
        while data[at]:
            at += data[at] + 1
        at += 1
    data[at + 9] |= 0x80 | bits
    return bytes(data[:at + 10] + table + data[at + 10:])


def rgba_of(path):
    img = Image.open(path)
    img.load()
    if img.mode in ("I", "I;16", "I;16B"):
        # 16-bit grey: the high byte, as an 8-bit reader keeps it.
        grey = Image.frombytes("L", img.size, bytes(v >> 8 for v in img.getdata()))
        return grey.convert("RGBA")
    return img.convert("RGBA")


def corpus(folder):
    os.makedirs(folder, exist_ok=True)
    files = []

    def save(name, img, fmt=None, **options):
        img.save(os.path.join(folder, name), fmt, **options)
        files.append(name)

    def write(name, data):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        files.append(name)

    size = (37, 23)
    save("rgb.png", picture("RGB", size, 1))
    save("rgba.png", picture("RGBA", size, 2))
    save("grey.png", picture("L", size, 3))
    save("greyalpha.png", picture("LA", size, 4))
    save("bilevel.png", picture("1", size, 5))
    palette = picture("P", size, 6)
    save("palette.png", palette, transparency=3)
    save("grey16.png", picture("L", size, 7).point(lambda v: v * 257).convert("I").convert("I;16"))
    write("interlaced.png", interlaced_png(picture("RGBA", size, 8)))
    save("baseline.jpg", picture("RGB", size, 9), quality=90)
    save("progressive.jpg", picture("RGB", (64, 48), 10), quality=85, progressive=True)
    save("grey.jpg", picture("L", size, 11), quality=90)
    save("cmyk.jpg", picture("RGB", size, 34).convert("CMYK"), quality=90)
    for mode, tag in (("P", "mapped"), ("RGB", "rgb"), ("RGBA", "rgba"), ("L", "grey")):
        for rle in (False, True):
            for top in (False, True):
                options = {"orientation": 1 if top else -1}
                if rle:
                    options["compression"] = "tga_rle"
                save("%s%s%s.tga" % (tag, "_rle" if rle else "", "_top" if top else ""),
                     picture(mode, size, 12 + len(files)), **options)
    save("grey.tif", picture("L", size, 20))
    save("rgb_lzw.tif", picture("RGB", size, 21), compression="tiff_lzw")
    save("rgba_deflate.tif", picture("RGBA", size, 22), compression="tiff_adobe_deflate")
    # Kinds that libtiff converts itself: bilevel (also fax-coded), palette, 16-bit grey, CMYK.
    save("bilevel.tif", picture("1", size, 27))
    save("bilevel_g4.tif", picture("1", size, 28), compression="group4")
    save("palette.tif", picture("P", size, 29))
    save("grey16.tif", picture("L", size, 32).convert("I").point(lambda v: v * 257).convert("I;16"))
    save("cmyk.tif", picture("RGB", size, 33).convert("CMYK"))
    write("rgb_planar.tif", planar_tiff(picture("RGB", size, 23)))
    write("rgba_planar.tif", planar_tiff(picture("RGBA", size, 24)))
    write("rgbx_planar.tif", planar_tiff(picture("RGBA", size, 42), extra=0))
    write("rgba_premultiplied.tif", tiled_tiff(picture("RGBA", size, 43).convert("RGBa"), extra=1))
    save("greyalpha.tif", picture("LA", size, 35))
    write("rgb16.tif", tiff16(3, 37, size))
    write("rgba16.tif", tiff16(4, 38, size))
    write("rgb_tiled.tif", tiled_tiff(picture("RGB", size, 39)))
    write("rgba_tiled.tif", tiled_tiff(picture("RGBA", size, 40)))
    write("palette_tiled.tif", tiled_tiff(picture("P", size, 41)))
    save("transparent.gif", picture("P", size, 25), transparency=5)
    save("interlaced.gif", picture("P", (40, 30), 26), interlace=True)
    save("plain.gif", picture("P", (300, 200), 47), interlace=False)
    write("local_palette.gif", local_palette_gif(picture("P", size, 48)))
    with open(os.path.join(folder, "manifest.txt"), "w") as manifest:
        for name in files:
            img = rgba_of(os.path.join(folder, name))
            reference = name + ".rgba"
            with open(os.path.join(folder, reference), "wb") as f:
                f.write(img.tobytes())
            manifest.write("%s %d %d %s\n" % (name, img.size[0], img.size[1], reference))
        # Several frames, of which the readers take the first: cut in a later frame the file still
        # loads, so it stays out of the manifest that the cut-file tests read.
        picture("P", size, 44).save(os.path.join(folder, "frames.gif"), save_all=True, duration=50,
                                    append_images=[picture("P", size, 45 + i) for i in range(2)])
        # Grey and alpha in separate planes, which the library does not read: the picture it was
        # made of is the reference.
        img = picture("LA", size, 36)
        with open(os.path.join(folder, "greyalpha_planar.tif"), "wb") as f:
            f.write(planar_tiff(img))
        with open(os.path.join(folder, "greyalpha_planar.tif.rgba"), "wb") as f:
            f.write(img.convert("RGBA").tobytes())
        manifest.write("greyalpha_planar.tif %d %d greyalpha_planar.tif.rgba\n" % img.size)
        # YIMG: the library does not know the format; its reference is the picture it was made of.
        for kind in (0, 1):
            img = picture("RGBA", size, 30 + kind)
            name = "picture%d.yimg" % kind
            with open(os.path.join(folder, name), "wb") as f:
                f.write(yimg(img, kind))
            if kind == 1:
                jpeg = io.BytesIO()
                img.convert("RGB").save(jpeg, "JPEG", quality=92)
                colours = Image.open(io.BytesIO(jpeg.getvalue())).convert("RGB")
                img = Image.merge("RGBA", colours.split() + (img.split()[3],))
            with open(os.path.join(folder, name + ".rgba"), "wb") as f:
                f.write(img.tobytes())
            manifest.write("%s %d %d %s\n" % (name, img.size[0], img.size[1], name + ".rgba"))


def bicubic(out):
    """Catmull-Rom samples of a fixed 5 x 4 picture in single precision, rows first, then columns."""
    import numpy as np
    rng = random.Random(99)
    w, h = 5, 4
    pixels = np.array([[[rng.randrange(256) for _ in range(4)] for _ in range(w)] for _ in range(h)], dtype=np.float32)
    f32 = np.float32

    def cubic(p0, p1, p2, p3, t):
        value = (p1 + t * (p2 - p0) / f32(2) + t * t * (p0 - f32(2.5) * p1 + f32(2) * p2 - p3 / f32(2))
                 + t * t * t * (f32(3) * (p1 - p2) + p3 - p0) / f32(2))
        return np.trunc(np.clip(value, f32(0), f32(255))).astype(np.float32)

    points = [(0.0, 0.0), (0.5, 0.5), (1.25, 2.75), (3.9, 0.1), (4.0, 3.0), (2.5, 1.5), (0.3, 2.9)]
    with open(out, "w") as f:
        f.write(" ".join(str(int(v)) for v in pixels.astype(np.uint8).flatten()) + "\n")
        for x, y in points:
            x, y = f32(x), f32(y)
            fx, fy = int(x), int(y)
            tx = np.clip(x - f32(fx), f32(0), f32(1))
            ty = np.clip(y - f32(fy), f32(0), f32(1))
            cols = [min(max(fx + i - 1, 0), w - 1) for i in range(4)]
            rows = [min(max(fy + j - 1, 0), h - 1) for j in range(4)]
            line = [cubic(*[pixels[r, c] for c in cols], tx) for r in rows]
            value = cubic(*line, ty).astype(np.uint8)
            f.write("%r %r %s\n" % (float(x), float(y), " ".join(str(int(v)) for v in value)))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "corpus":
        corpus(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "dump":
        img = rgba_of(sys.argv[2])
        with open(sys.argv[3], "wb") as f:
            f.write(img.tobytes())
        print(img.size[0], img.size[1])
    elif len(sys.argv) == 3 and sys.argv[1] == "bicubic":
        bicubic(sys.argv[2])
    else:
        sys.exit(__doc__)
