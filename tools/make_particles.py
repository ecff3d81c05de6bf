#!/usr/bin/env python3
"""Writes the sample particle textures (24-bit BMP, drawn white so the scripts' colours tint them)
into data/effect/particle/, and copies the combat-result scripts of data/game/scripts/particles/
to data/effect/scripts/particles/ (the widget layer reads its own copies; the first loaded wins,
so the copies must stay identical).

  glow.bmp      soft round glow (fire, flashes)
  flake.bmp     small round flake with a bright core (snow)
  spark.bmp     four-pointed star (sparkle)
  streak.bmp    thin upright line, soft at both ends (hit sparks)
  ring.bmp      soft ring (ground shock waves)
  scorch.bmp    white with a dark middle (the shadow blend darkens the ground under it)
  ribbon.bmp    bright band across the texture, fading to its edges (trails)
  defense.bmp, block.bmp, evade.bmp, critical.bmp   the combat-result words

Run once when the textures change; the files are committed. Usage: tools/make_particles.py [folder]
"""
import math
import os
import shutil
import sys

from sample_files import write_bmp

# 5 x 7 capitals for the combat-result words; "#" is lit.
GLYPHS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
}


def grey(v):
    v = max(0, min(255, int(v)))
    return (v, v, v)


def radial(size, profile):
    c = (size - 1) / 2.0

    def pixel(x, y):
        d = math.hypot(x - c, y - c) / c
        return grey(255 * profile(d))
    return pixel


def glow(d):
    return max(0.0, 1.0 - d) ** 2


def flake(d):
    return 1.0 if d < 0.25 else max(0.0, 1.0 - d) ** 1.5


def ring(d):
    return max(0.0, 1.0 - abs(d - 0.72) / 0.2)


def scorch(d):
    return 0.35 + 0.65 * min(1.0, d) ** 2  # dark middle, white rim: the multiply leaves the rim alone


def spark(size):
    c = (size - 1) / 2.0

    def pixel(x, y):
        dx, dy = abs(x - c) / c, abs(y - c) / c
        arms = max(max(0.0, 1.0 - dx) * max(0.0, 1.0 - dy * 8), max(0.0, 1.0 - dy) * max(0.0, 1.0 - dx * 8))
        core = max(0.0, 1.0 - math.hypot(dx, dy) * 2.5)
        return grey(255 * min(1.0, arms + core))
    return pixel


def streak(w, h):
    def pixel(x, y):
        across = max(0.0, 1.0 - abs(x - (w - 1) / 2.0) / (w / 2.0))
        along = math.sin(math.pi * (y + 0.5) / h)
        return grey(255 * across * along)
    return pixel


def ribbon(w, h):
    def pixel(x, y):
        across = max(0.0, 1.0 - abs(x - (w - 1) / 2.0) / (w / 2.0)) ** 0.7
        return grey(255 * across)
    return pixel


def word(text, w, h):
    lit = set()
    width = len(text) * 6 - 1
    ox, oy = (w - width) // 2, (h - 7) // 2
    for i, ch in enumerate(text):
        for gy, row in enumerate(GLYPHS[ch]):
            for gx, cell in enumerate(row):
                if cell == "#":
                    lit.add((ox + i * 6 + gx, oy + gy))

    def pixel(x, y):
        if (x, y) in lit:
            return grey(255)
        near = any((x + dx, y + dy) in lit for dx in (-1, 0, 1) for dy in (-1, 0, 1))
        return grey(60 if near else 0)  # a faint rim keeps the letters readable on bright ground
    return pixel


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    out = os.path.join(root, "effect", "particle")
    write_bmp(os.path.join(out, "glow.bmp"), 32, 32, radial(32, glow))
    write_bmp(os.path.join(out, "flake.bmp"), 16, 16, radial(16, flake))
    write_bmp(os.path.join(out, "spark.bmp"), 32, 32, spark(32))
    write_bmp(os.path.join(out, "streak.bmp"), 8, 32, streak(8, 32))
    write_bmp(os.path.join(out, "ring.bmp"), 32, 32, radial(32, ring))
    write_bmp(os.path.join(out, "scorch.bmp"), 32, 32, radial(32, scorch))
    write_bmp(os.path.join(out, "ribbon.bmp"), 16, 16, ribbon(16, 16))
    for name in ("DEFENSE", "BLOCK", "EVADE", "CRITICAL"):
        write_bmp(os.path.join(out, name.lower() + ".bmp"), 64, 16, word(name, 64, 16))

    source = os.path.join(root, "game", "scripts", "particles")
    copies = os.path.join(root, "effect", "scripts", "particles")
    os.makedirs(copies, exist_ok=True)
    for name in ("defenseinfo.part", "blockinfo.part", "evadeinfo.part"):
        shutil.copyfile(os.path.join(source, name), os.path.join(copies, name))


if __name__ == "__main__":
    main()
