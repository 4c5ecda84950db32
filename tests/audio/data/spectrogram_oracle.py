"""The spectrogram painter's picture computed independently with numpy: frames from the samples,
the Hann window, numpy's rfft in double precision, the logarithmic frequency map, the decibel
ramp and the five colours. Only the point frequencies and their bin positions are rounded to
32-bit floats, as the painter stores them.

Arguments: samples (raw float32), sample rate, width, height, vertical (0/1), first sample,
last sample, view low, view high, level floor, level ceiling, output (raw BGRA bytes, top row
first)."""
import sys

import numpy as np


def frame_size(rate):
    g = round(rate * 4096 * (1 / 48000))
    h = g if g <= 2 else 1 << (g - 1).bit_length()
    l = h // 2
    return h if abs(h - g) < abs(l - g) else l


def mapper(n, rate, points=1024, lowest=20.0, highest=20000.0):
    step = (np.log10(highest) - np.log10(lowest)) / (points - 1)
    exponents = np.log10(lowest) + np.arange(points) * step
    freq = (10.0 ** exponents).astype(np.float32)
    b = ((n // 2) * (2 / rate) * np.minimum(freq.astype(np.float64), (rate - 2) * 0.5)).astype(np.float32)
    k = points
    for p in range(1, points):
        if np.float32(b[p] - np.float32(1)) > b[p - 1]:
            k = p
            break
    bins = int(b[k if k < points else points - 1]) + 2
    return b.astype(np.float64), k, bins


def map_points(mag, b, k, bins, points=1024):
    mag = np.concatenate([mag, [0.0, 0.0]])
    work = np.log(mag[:bins] + 1e-15)
    out = np.zeros(points)
    for p in range(k):
        w = int(b[p])
        t = b[p] - w
        a, a1 = work[w], work[w + 1]
        value = a + (a1 - a) * t
        if 1 <= w < bins - 2:
            e, d = work[w - 1], work[w + 2]
            if (a > a1 and a > e) or (a1 > a and a1 > d):
                value = (a + t * (a1 - e) / 2 + t * t * (e - 2.5 * a + 2 * a1 - 0.5 * d)
                         + t ** 3 * (3 * (a - a1) + d - e) / 2)
        out[p] = np.exp(value)
    for p in range(k, points):
        lo, hi = int(b[p - 1]), int(b[p])
        if lo == hi:
            break
        out[p] = mag[lo:hi].mean()
    return out


COLORS = [(0, 0, 0, 0), (120, 60, 20, 255), (0, 110, 190, 255), (0, 190, 255, 255), (255, 255, 255, 255)]


def ramp(v):
    x = min(max(5 * v, 0.0), 4.0)
    idx = min(int(x), 3)
    t = int(round((x - idx) * 255))
    if t == 255:
        return COLORS[idx + 1]
    if t == 0:
        return COLORS[idx]
    lo, hi = COLORS[idx], COLORS[idx + 1]
    return tuple((h * t + l * (255 - t)) // 256 for l, h in zip(lo, hi))


def main():
    (path, rate, width, height, vertical, first, last, view_low, view_high, floor, ceiling,
     output) = sys.argv[1:]
    samples = np.fromfile(path, dtype=np.float32).astype(np.float64)
    rate, width, height, vertical = float(rate), int(width), int(height), int(vertical)
    first, last = int(first), int(last)
    view_low, view_high, floor, ceiling = map(float, (view_low, view_high, floor, ceiling))
    ceiling = max(ceiling, floor + 1)
    n = frame_size(rate)
    b, k, bins = mapper(n, rate)
    window = 0.5 - 0.5 * np.cos(2 * np.pi * np.arange(n) / (n - 1))
    columns, rows = (height, width) if vertical else (width, height)
    step = (last - first) / (columns - 1) if columns > 1 else 0.0
    length = len(samples)
    picture = np.zeros((height, width, 4), dtype=np.uint8)
    for i in range(columns):
        centre = first + round(i * step)
        frame = np.zeros(n)
        for pos in range(n):
            s = centre - n // 2 + pos
            if 0 <= s < length:
                frame[pos] = samples[s]
        spectrum = np.fft.rfft(frame * window)
        mag = np.abs(spectrum[: n // 2])
        mag[0] = np.hypot(spectrum[0].real, spectrum[n // 2].real)
        mag /= window.sum()
        levels = map_points(mag, b, k, bins)
        levels = np.clip(levels, 10 ** (floor / 20), 10 ** (ceiling / 20))
        v = (20 * np.log10(np.maximum(levels, 1e-15)) - floor) / (ceiling - floor)
        for j in range(rows):
            u = min(max(1024 * view_low + j * ((view_high - view_low) * 1024 / rows), 0.0), 1023.0)
            kk = int(u)
            value = v[kk] if kk == 1023 else v[kk] + (v[kk + 1] - v[kk]) * (u - kk)
            x, y = (j, height - 1 - i) if vertical else (i, height - 1 - j)
            picture[y, x] = ramp(value)
    picture.tofile(output)


main()
