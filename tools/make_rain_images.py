#!/usr/bin/env python3
"""Writes the rain overlay's sample pictures under data/rain/:

  ll.bmp                                  light rain, a tile of short streaks
  45rain01.tga .. 45rain06.tga            slanted rain, six frames
  80rain01.tga .. 80rain06.tga            steep rain, six frames
  90rain01.tga .. 90rain06.tga            vertical rain, six frames

Streaks of pale blue on a clear ground, moved down a little in each frame. Run once when the
pictures change; the files are committed.
Usage: tools/make_rain_images.py [data folder]
"""
import os
import sys

from make_interface_images import Picture as BmpPicture
from make_settings_images import Picture

CLEAR = (0, 0, 0, 0)
STREAK = (190, 210, 240, 200)


def streaks(slope, frame):
    """64 x 64 streaks leaning by slope pixels across per pixel down."""
    p = Picture(64, 64, CLEAR)
    for i in range(8):
        x0, y0 = (i * 23) % 64, (i * 37 + frame * 10) % 64
        for k in range(10):
            p.rect(int(x0 + k * slope) % 64, (y0 + k) % 64, 1, 1, STREAK)
    return p


def light():
    p = BmpPicture(64, 64)
    p.rect(0, 0, 64, 64, (0, 0, 0, 255))
    for i in range(12):
        x0, y0 = (i * 19) % 64, (i * 29) % 64
        p.rect(x0, y0, 1, 4, (150, 160, 180, 255))
    return p


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    root = os.path.join(folder, "rain")
    os.makedirs(root, exist_ok=True)
    with open(os.path.join(root, "ll.bmp"), "wb") as f:
        f.write(light().bmp())
    for name, slope in (("45", 1.0), ("80", 0.2), ("90", 0.0)):
        for frame in range(6):
            with open(os.path.join(root, "%srain%02d.tga" % (name, frame + 1)), "wb") as f:
                f.write(streaks(slope, frame).tga())


if __name__ == "__main__":
    main()
