#!/usr/bin/env python3
"""Writes data/image/logo.bmp: the small start-up logo, a 16-colour BMP drawn from simple shapes.

Run once when the picture changes; the file is committed. Usage: tools/make_logo.py [out]
"""
import struct
import sys

W, H = 160, 96
PALETTE = [(0, 0, 0), (24, 32, 64), (40, 64, 120), (70, 110, 190), (230, 190, 90), (255, 240, 200),
           (120, 40, 40), (255, 255, 255)] + [(0, 0, 0)] * 8


def colour(x, y):
    # A night-blue band with a golden sun and a ridge of hills.
    cx, cy = W // 2, 44
    d2 = (x - cx) ** 2 + (y - cy) ** 2
    ridge = 70 - abs(((x * 7) % 60) - 30) // 3
    if y >= ridge:
        return 6 if y < ridge + 3 else 1
    if d2 < 18 ** 2:
        return 5 if d2 < 12 ** 2 else 4
    if y < 8 or y > H - 9:
        return 0
    return 2 if y < 30 else 3


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "data/image/logo.bmp"
    row = ((W * 4 + 31) // 32) * 4
    pixels = bytearray()
    for y in range(H - 1, -1, -1):
        line = bytearray(row)
        for x in range(W):
            c = colour(x, y)
            line[x // 2] |= c << 4 if x % 2 == 0 else c
        pixels += line
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    offset = 14 + 40 + len(pal)
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
    with open(out, "wb") as f:
        f.write(head + info + pal + pixels)


if __name__ == "__main__":
    main()
