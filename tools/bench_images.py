#!/usr/bin/env python3
"""The pictures of the image benchmark and the Python imaging library's times on them.

    bench_images.py make <folder>           writes picture.png/.jpg/.tif/.gif/.tga (1024 x 768)
    bench_images.py serve <folder>          answers timing requests, one a line on standard input:
                                            "decode <format> <calls>" and "encode <calls>" are
                                            answered "<seconds> <bytes>": the wall time of the calls
                                            in this process and the size of the last result (32-bit
                                            pixels for a decode, the file for an encode)

Every decode ends in 32-bit RGBA pixels, as the program's readers produce: PIL's JPEG (3-byte RGB)
and GIF (a palette) results are converted inside the timing.
"""
import io
import math
import os
import sys
import time

from PIL import Image

FILES = {"png": "picture.png", "jpeg": "picture.jpg", "tiff": "picture.tif", "gif": "picture.gif",
         "tga": "picture.tga"}
SIZE = (1024, 768)


def photo():
    """Smooth shapes with texture: compresses like a screenshot of a plug-in window, not like noise."""
    w, h = SIZE
    img = Image.new("RGBA", SIZE)
    data = []
    for y in range(h):
        for x in range(w):
            r = int(127 + 127 * math.sin(x / 37.0) * math.cos(y / 23.0))
            g = int(127 + 127 * math.sin((x + y) / 51.0))
            b = (x ^ y) & 0xFF if (x // 64 + y // 64) % 3 == 0 else (x * y >> 8) & 0xFF
            a = 255 if (x // 128 + y // 96) % 2 else 160 + (x & 63)
            data.append((r, g, b, a))
    img.putdata(data)
    return img


def make(folder):
    os.makedirs(folder, exist_ok=True)
    img = photo()
    img.save(os.path.join(folder, FILES["png"]))
    img.convert("RGB").save(os.path.join(folder, FILES["jpeg"]), quality=90)
    img.save(os.path.join(folder, FILES["tiff"]), compression="tiff_lzw")
    img.convert("RGB").quantize(colors=255).save(os.path.join(folder, FILES["gif"]))
    img.save(os.path.join(folder, FILES["tga"]), compression="tga_rle")


def decode_rgba(data):
    img = Image.open(io.BytesIO(data))
    img.load()
    return img if img.mode == "RGBA" else img.convert("RGBA")


def serve(folder):
    files = {}
    for fmt, name in FILES.items():
        with open(os.path.join(folder, name), "rb") as f:
            files[fmt] = f.read()
    source = decode_rgba(files["png"])
    for line in sys.stdin:
        words = line.split()
        if len(words) == 3 and words[0] == "decode":
            data, calls = files[words[1]], int(words[2])
            start = time.perf_counter()
            for _ in range(calls):
                img = decode_rgba(data)
            seconds = time.perf_counter() - start
            size = len(img.tobytes())
        elif len(words) == 2 and words[0] == "encode":
            calls = int(words[1])
            start = time.perf_counter()
            for _ in range(calls):
                out = io.BytesIO()
                source.save(out, "PNG")
            seconds = time.perf_counter() - start
            size = len(out.getvalue())
        else:
            print("error", flush=True)
            continue
        print("%.9f %d" % (seconds, size), flush=True)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "make":
        make(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "serve":
        serve(sys.argv[2])
    else:
        sys.exit(__doc__)
