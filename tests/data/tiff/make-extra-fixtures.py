#!/usr/bin/python3
# Writes the TIFF fixtures of extra samples and CMYK with associated alpha
# with a plain writer of its own (struct and zlib, one deflate or raw strip),
# from layouts.png (read with Pillow), and the PNG of Pillow's reading of each
# file Pillow reads. ImageMagick's files of the same layouts are made by
# make-fixtures.sh. The files are committed, so the tests need neither.
import os
import random
import struct
import zlib

from PIL import Image

os.chdir(os.path.dirname(os.path.abspath(__file__)))
source = Image.open("layouts.png").convert("RGBA")
width, height = source.size
pixels = list(source.getdata())
junk = random.Random(196)


def write_tiff(name, photometric, bits, samples, extras, rows, deflate=True):
    """rows: one list of sample values per row, `samples` values a pixel."""
    data = bytearray()
    for row in rows:
        for v in row:
            data += struct.pack("<B" if bits == 8 else "<H", v)
    strip = zlib.compress(bytes(data)) if deflate else bytes(data)
    entries = []

    def tag(code, kind, values):
        entries.append((code, kind, values))

    header = 8
    strip_at = header
    extra_at = strip_at + len(strip) + (len(strip) & 1)
    # Out-of-line arrays: bits per sample and extra samples.
    bits_at = extra_at
    extras_at = bits_at + 2 * samples
    ifd_at = extras_at + 2 * len(extras) + 2
    ifd_at += ifd_at & 1
    tag(256, 3, [width])
    tag(257, 3, [height])
    tag(258, 3, [bits] * samples)
    tag(259, 3, [8 if deflate else 1])
    tag(262, 3, [photometric])
    tag(273, 4, [strip_at])
    tag(277, 3, [samples])
    tag(278, 3, [height])
    tag(279, 4, [len(strip)])
    tag(284, 3, [1])
    tag(338, 3, extras)
    out = bytearray(b"II*\0" + struct.pack("<I", ifd_at))
    out += strip
    out += b"\0" * (bits_at - len(out))
    out += struct.pack("<%dH" % samples, *([bits] * samples))
    out += struct.pack("<%dH" % len(extras), *extras)
    out += b"\0" * (ifd_at - len(out))
    out += struct.pack("<H", len(entries))
    for code, kind, values in entries:
        if kind == 3 and len(values) <= 2:
            field = struct.pack("<%dH" % len(values), *values).ljust(4, b"\0")
        elif kind == 4 and len(values) == 1:
            field = struct.pack("<I", values[0])
        elif code == 258:
            field = struct.pack("<I", bits_at)
        else:
            field = struct.pack("<I", extras_at)
        out += struct.pack("<HHI", code, kind, len(values)) + field
    out += struct.pack("<I", 0)
    with open(name, "wb") as f:
        f.write(out)


def scaled(v, bits):
    return v if bits == 8 else v * 257


def premultiplied(c, a, bits):
    full = 255 if bits == 8 else 65535
    return (scaled(c, bits) * scaled(a, bits) + full // 2) // full


def rows_of(make):
    return [sum((make(pixels[y * width + x]) for x in range(width)), []) for y in range(height)]


for bits in (8, 16):
    full = 255 if bits == 8 else 65535
    # RGB, straight alpha and one extra sample of no stated meaning (noise).
    write_tiff("extra-rgbax%d.tif" % bits, 2, bits, 5, [2, 0],
               rows_of(lambda p: [scaled(p[0], bits), scaled(p[1], bits), scaled(p[2], bits), scaled(p[3], bits),
                                  junk.randrange(full + 1)]))
    # The same with associated alpha.
    write_tiff("extra-rgbax%d-associated.tif" % bits, 2, bits, 5, [1, 0],
               rows_of(lambda p: [premultiplied(p[0], p[3], bits), premultiplied(p[1], p[3], bits),
                                  premultiplied(p[2], p[3], bits), scaled(p[3], bits), junk.randrange(full + 1)]))

# CMYK under associated alpha: inks of K = 255 - max(R, G, B) and
# C = (255 - R - K) * 255 / (255 - K), each multiplied by the alpha.
def inks(p):
    r, g, b, a = p
    k = 255 - max(r, g, b)
    cmy = [0 if k == 255 else (255 - c - k) * 255 // (255 - k) for c in (r, g, b)]
    return [(v * a + 127) // 255 for v in cmy + [k]] + [a]


write_tiff("cmyk-associated-plain.tif", 5, 8, 5, [1], rows_of(inks))

# Pillow's own reading, where it reads the file.
for name in ("extra-rgbax8", "extra-rgbax8-associated", "extra-rgbax16", "extra-rgbax16-associated"):
    try:
        Image.open(name + ".tif").convert("RGBA").save(name + "-pillow.png")
    except Exception as error:  # noqa: BLE001 - a layout Pillow does not read is noted, not a failure
        print(name, "is not read by Pillow:", error)
