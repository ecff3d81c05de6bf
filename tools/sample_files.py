"""Writers shared by the sample-data generators: numbers as the ASE text writes them, text files
with Unix line ends, 24-bit BMP pictures and 32-bit PNG pictures."""

import os
import struct
import zlib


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


def write_png(path, w, h, pixel):
    """A 32-bit RGBA PNG; pixel(x, y) gives (r, g, b, a) with y = 0 the picture's top row."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = bytearray()
    for y in range(h):
        raw.append(0)  # no filter
        for x in range(w):
            raw += bytes(pixel(x, y))
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
