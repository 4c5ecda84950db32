#!/usr/bin/env python3
"""The pictures of the image benchmark and the Python imaging library's times on them.

    bench_images.py make <folder>           writes picture.png/.jpg/.tif/.gif/.tga (1024 x 768)
    bench_images.py time <folder> <runs>    prints "<format> <decode MB/s>" per file and
                                            "png-encode <MB/s>", MB counted as 32-bit pixels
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


def best_rate(action, megabytes, runs):
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        action()
        best = min(best, time.perf_counter() - start)
    return megabytes / best


def times(folder, runs):
    megabytes = SIZE[0] * SIZE[1] * 4 / 1e6
    for fmt, name in FILES.items():
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        rate = best_rate(lambda: Image.open(io.BytesIO(data)).load(), megabytes, runs)
        print("%s %.1f" % (fmt, rate))
    img = Image.open(os.path.join(folder, FILES["png"]))
    img.load()
    rate = best_rate(lambda: img.save(io.BytesIO(), "PNG"), megabytes, max(1, runs // 2))
    print("png-encode %.1f" % rate)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "make":
        make(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "time":
        times(sys.argv[2], int(sys.argv[3]))
    else:
        sys.exit(__doc__)
