#!/usr/bin/python3
"""The anchor of the style benchmarks: the Python imaging library decoding every image of a style
file (inflating the stored ones first), timed inside this process like the program's own load.

    bench_styles.py decode <style file> <passes>   prints the median seconds of one pass
"""

import io
import re
import statistics
import struct
import sys
import time
import zlib

from PIL import Image


def images_of(path):
    data = open(path, "rb").read()
    _, definition_size, data_size = struct.unpack_from("<III", data, 0)
    definition = zlib.decompress(data[12:12 + definition_size]).decode("utf-8")
    block = data[12 + definition_size:12 + definition_size + data_size]
    out = []
    for rid, offset, size, rest in re.findall(r'<resource id="([^"]*)" offset="(\d+)" size="(\d+)"([^>]*)/>',
                                              definition):
        if rid.startswith("font") or rid.startswith("cicon"):
            continue
        raw = block[int(offset):int(offset) + int(size)]
        out.append((raw, "compressed" in rest))
    return out


def decode_all(images):
    for raw, compressed in images:
        img = Image.open(io.BytesIO(zlib.decompress(raw) if compressed else raw))
        img.load()


def main():
    if len(sys.argv) != 4 or sys.argv[1] != "decode":
        sys.exit(__doc__)
    images = images_of(sys.argv[2])
    decode_all(images)
    times = []
    for _ in range(int(sys.argv[3])):
        start = time.perf_counter()
        decode_all(images)
        times.append(time.perf_counter() - start)
    print("%.9f" % statistics.median(times))


if __name__ == "__main__":
    main()
