"""Writes the audio fixtures of the reader tests into a folder and prints one line per file:
name, the oracle's kind and its parameter. "int B": compare with sox's 32-bit integer output, whose
top B bits are the source code; "flac B": the same for a FLAC stream of B bits; "float T": compare
with sox's float output within T; "reject": the readers must refuse the file.
WAV, RF64, AIFF and YAF come from Python's wave and aifc modules and the standard library, FLAC
and the remaining layouts from Debian's sox and flac."""
import warnings
warnings.filterwarnings("ignore", category=DeprecationWarning)
import aifc  # noqa: E402
import math  # noqa: E402
import os  # noqa: E402
import struct  # noqa: E402
import subprocess  # noqa: E402
import sys  # noqa: E402
import wave  # noqa: E402

out = sys.argv[1]
lines = []


def path(name):
    return os.path.join(out, name)


def wave_of(frames, channels, width, codes):
    """Interleaved integer codes as little-endian bytes of the width (8-bit unsigned)."""
    data = bytearray()
    for code in codes:
        if width == 1:
            data += struct.pack("<B", code)
        else:
            data += (code & ((1 << (8 * width)) - 1)).to_bytes(width, "little")
    return bytes(data)


def codes_for(frames, channels, bits):
    """A sweep over the whole range of the width, the extremes included, different per channel."""
    top = (1 << (bits - 1)) - 1
    result = []
    for f in range(frames):
        for c in range(channels):
            x = math.sin(0.013 * f * (c + 1) + c) * 1.02
            code = max(-top - 1, min(top, int(round(x * top))))
            if f == 3:
                code = top
            if f == 4:
                code = -top - 1
            result.append(code + 128 if bits == 8 else code)
    return result


def write_wave(name, channels, bits, frames=1500, rate=44100):
    with wave.open(path(name), "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(bits // 8)
        w.setframerate(rate)
        w.writeframes(wave_of(frames, channels, bits // 8, codes_for(frames, channels, bits)))
    lines.append((name, "int", bits))


def chunk(ident, body):
    pad = b"\0" if len(body) % 2 else b""
    return ident + struct.pack("<I", len(body)) + body + pad


def riff(chunks, magic=b"RIFF"):
    body = b"WAVE" + b"".join(chunks)
    return magic + struct.pack("<I", len(body) if magic == b"RIFF" else 0xFFFFFFFF) + body


def fmt(tag, channels, rate, bits, extra=b""):
    align = channels * bits // 8
    return chunk(b"fmt ", struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits) + extra)


def write_raw_wave(name, tag, channels, bits, data, kind, param, rate=48000, extra=b"", before=()):
    with open(path(name), "wb") as f:
        f.write(riff([fmt(tag, channels, rate, bits, extra), *before, chunk(b"data", data)]))
    lines.append((name, kind, param))


for channels in (1, 2, 3):
    for bits in (8, 16, 24, 32):
        write_wave("pcm%d_%dch.wav" % (bits, channels), channels, bits)

floats = [math.sin(0.021 * i) * (0.9 if i % 7 else 1.0) for i in range(2400)]
# sox carries samples as 32-bit integers, so its float output may differ from the stored float by
# one unit in the last place.
write_raw_wave("float32_mono.wav", 3, 1, 32, struct.pack("<%df" % len(floats), *floats), "float", 1.2e-7)
write_raw_wave("float32_stereo.wav", 3, 2, 32, struct.pack("<%df" % len(floats), *floats), "float", 1.2e-7)
write_raw_wave("float64_stereo.wav", 3, 2, 64, struct.pack("<%dd" % len(floats), *floats), "float", 1e-6)
# The extensible form with a 22-byte extension (a 40-byte "fmt " chunk), and chunks of odd length
# around the format.
ext = struct.pack("<HHI", 22, 24, 3) + b"\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71"
write_raw_wave("extensible24.wav", 0xFFFE, 2, 24, wave_of(900, 2, 3, codes_for(900, 2, 24)), "int", 24,
               extra=ext, before=(chunk(b"LIST", b"INFOodd"), chunk(b"junk", b"xyz")))

# RF64 is not read.
with open(path("long.rf64"), "wb") as f:
    f.write(riff([fmt(1, 2, 44100, 16), chunk(b"data", wave_of(100, 2, 2, codes_for(100, 2, 16)))], b"RF64"))
lines.append(("long.rf64", "reject", 0))

# AIFF through the aifc module: big-endian 8-, 16- and 24-bit.
for channels, bits in ((1, 8), (2, 16), (2, 24), (1, 32)):
    name = "aiff%d_%dch.aiff" % (bits, channels)
    with aifc.open(path(name), "wb") as a:
        a.setnchannels(channels)
        a.setsampwidth(bits // 8)
        a.setframerate(44100)
        codes = [c - 128 if bits == 8 else c for c in codes_for(1200, channels, bits)]
        a.writeframes(b"".join((c & ((1 << bits) - 1)).to_bytes(bits // 8, "big") for c in codes))
    lines.append((name, "int", bits))


def extended(rate):
    exponent = 16383 + 31
    mantissa = int(rate)
    while mantissa < (1 << 31):
        mantissa <<= 1
        exponent -= 1
    return struct.pack(">HII", exponent, mantissa, 0)


# AIFC with little-endian 16-bit samples ("sowt"), an odd chunk before the sound data and an
# "SSND" offset of 8.
codes = codes_for(700, 2, 16)
comm = struct.pack(">hIh", 2, 700, 16) + extended(22050) + b"sowt" + b"\x00\x00"
ssnd = struct.pack(">II", 8, 0) + b"\xEE" * 8 + b"".join(struct.pack("<h", c) for c in codes)
body = b"AIFC" + b"COMM" + struct.pack(">I", len(comm)) + comm + b"ANNO" + struct.pack(">I", 3) + \
    b"abc\x00" + b"SSND" + struct.pack(">I", len(ssnd)) + ssnd
with open(path("sowt16.aifc"), "wb") as f:
    f.write(b"FORM" + struct.pack(">I", len(body)) + body)
lines.append(("sowt16.aifc", "int", 16))

# FLAC from WAV files by flac, and the widths flac needs raw input for.
for bits, channels in ((16, 2), (24, 1), (8, 2)):
    source = "pcm%d_%dch.wav" % (bits, channels)
    name = "flac%d_%dch.flac" % (bits, channels)
    subprocess.run(["flac", "-s", "-f", "-5", "-o", path(name), path(source)], check=True)
    lines.append((name, "flac", bits))
# 20 valid bits in 24-bit containers of the extensible form give a 20-bit stream.
ext20 = struct.pack("<HHI", 22, 20, 3) + b"\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71"
with open(path("src20.wav"), "wb") as f:
    f.write(riff([fmt(0xFFFE, 2, 96000, 24, ext20),
                  chunk(b"data", wave_of(2000, 2, 3, [(c >> 4) << 4 for c in codes_for(2000, 2, 24)]))]))
subprocess.run(["flac", "-s", "-f", "-o", path("flac20.flac"), path("src20.wav")], check=True)
os.remove(path("src20.wav"))
lines.append(("flac20.flac", "flac", 20))
# sox writes the other layouts: 8-bit WAV from sox itself, a 44.1 kHz FLAC at level 8.
subprocess.run(["sox", path("pcm16_2ch.wav"), "-C", "8", path("sox16.flac")], check=True)
lines.append(("sox16.flac", "flac", 16))
subprocess.run(["sox", "-D", path("pcm16_3ch.wav"), path("flac16_3ch.flac")], check=True)
lines.append(("flac16_3ch.flac", "flac", 16))
# AIFC with big-endian 64-bit float samples ("fl64").
subprocess.run(["sox", "-n", "-r", "48000", "-c", "2", "-e", "floating-point", "-b", "64", path("fl64.aifc"),
                "synth", "0.05", "sine", "440", "sine", "1234"], check=True)
lines.append(("fl64.aifc", "float", 1e-6))



def oracle(name, kind, param):
    """The decoding of an independent decoder, as NAME.oracle: interleaved 32-bit integers (the source
    code in the top bits) or floats, little-endian. sox decodes every file it reads; a 20-bit FLAC
    stream, which it does not read, comes from flac's own decoder (24-bit containers, shifted left)."""
    if kind == "flac" and param == 20:
        subprocess.run(["flac", "-d", "-s", "-f", "-o", path("decoded.wav"), path(name)], check=True)
        data = open(path("decoded.wav"), "rb").read()
        os.remove(path("decoded.wav"))
        samples = data[data.index(b"data") + 8:]
        codes = [int.from_bytes(samples[i:i + 3], "little", signed=True) << 8 for i in range(0, len(samples), 3)]
        return struct.pack("<%di" % len(codes), *codes)
    encoding = ["-e", "floating-point"] if kind == "float" else ["-e", "signed-integer"]
    return subprocess.run(["sox", "-D", path(name), "-t", "raw", *encoding, "-b", "32", "-L", "-"], check=True,
                          capture_output=True).stdout


for name, kind, param in lines:
    if kind in ("int", "flac", "float"):
        with open(path(name + ".oracle"), "wb") as f:
            f.write(oracle(name, kind, param))
    print("%s\t%s\t%s" % (name, kind, param))
