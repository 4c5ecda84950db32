#!/usr/bin/env python3
"""Prints, for each character, its advance in 1/64 pixel and its covered pixels relative to the
pen on the baseline, rendered by the imaging library's own FreeType: one line per character,
"code advance x,y,v x,y,v ...". Arguments: font file, pixel size, characters."""
import sys
from PIL import ImageFont

path, size, text = sys.argv[1], int(sys.argv[2]), sys.argv[3]
font = ImageFont.truetype(path, size, layout_engine=ImageFont.Layout.BASIC)
ascent, _ = font.getmetrics()
print("metrics", ascent, font.getmetrics()[1])
for ch in text:
    advance = round(font.getlength(ch) * 64)
    mask, (ox, oy) = font.getmask2(ch, mode="L")
    width, height = mask.size
    pixels = []
    for j in range(height):
        for i in range(width):
            v = mask.getpixel((i, j))
            if v:
                pixels.append("%d,%d,%d" % (ox + i, oy + j - ascent, v))
    print(ord(ch), advance, " ".join(pixels))
