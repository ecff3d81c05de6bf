"""Writers shared by the sample-data generators: numbers as the ASE text writes them, text files
with Unix line ends, and 24-bit BMP pictures."""

import os
import struct


def fmt(v):
    """A number with four decimals, never "-0.0000"."""
    s = "%.4f" % v
    return "0.0000" if s == "-0.0000" else s


def write_text(path, lines):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def write_bmp(path, w, h, pixel):
    """A 24-bit BMP; pixel(x, y) gives (r, g, b) with y = 0 the picture's top row."""
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):  # stored bottom-up
        line = bytearray()
        for x in range(w):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        data += line + bytes(row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(header + info + data)
