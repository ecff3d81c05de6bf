#!/usr/bin/env python3
"""Writes the sample textures of a few effects the client names by a fixed file, under data/:

  effect/neweffect/res/texturehit/b_e20.bmp, b_e201.bmp .. b_e203.bmp
                          the chain lightning's beam (64 x 32): the named file and the three
                          numbered frames the beam animates through, a jagged bolt across
  effect/neweffect/res/texturehit/spark01_0.bmp, spark01_01.bmp .. spark01_04.bmp
                          the impulsion's spark line (64 x 32), the named file and four frames
  effect/neweffect/res/texturehit/shield1.tga
                          the frost shot's trail (64 x 64): a pale ring fading to its rim
  effect/pcbangpet/pet_phoenimin/pet_terry01.tga
                          the second guide pet's portrait (64 x 64), in the guide pets' style
  image/dovarada/effect/icevigo/01.tga .. 05.tga
                          five frames of an ice burst (64 x 64), registered and not shown
  image/dovarada/effect/bossmonster/mamangjin1.tga .. mamangjin3.tga
                          three frames of a boss's ground circle (64 x 64), registered and not
                          shown
  image/dovarada/effect/monstereffect/particle/monparticle01.tga .. 09, 010
                          the older monster effects' sparks and puffs (32 x 32), each in a colour
                          of its own
  image/dovarada/effect/monstereffect/ratoo/glow.tga, glow1.tga
                          a monster's two glows (32 x 32), green and yellow
  image/dovarada/items/dropitem/mixs_01.bmp .. 05, mixm_01.bmp .. 05
                          the sheens laid over a mixed or aged item's model and over a unit that
                          shows an effect (64 x 64): diagonal bands, one hue each, the "s" ones
                          fine and the "m" ones broad

The beams add their colour to the scene, so their ground is black (which an 8-bit BMP keeps as
see-through as well); the TGA frames are white or tinted shapes on clear ground, as the other
effect frames. Run once when the pictures change; the files are committed.
Usage: tools/make_effect_texture_images.py [data folder]
"""
import math
import os

from make_guide_pet_images import portrait
from make_interface_images import Picture, data_folder, write_pictures


def glow(level):
    """A grey of the given brightness (0..1), kept off pure black where it is lit at all."""
    v = max(0, min(255, int(round(255 * level))))
    return (v, v, v, 255) if v >= 8 else (0, 0, 0, 0)


def beam(frame, kinks):
    """A bolt across the picture: a bright core on a path that zigzags by the frame, and its glow."""
    w, h = 64, 32
    p = Picture(w, h)
    path = []
    for x in range(w):
        phase = (x * kinks / w + frame * 0.37) % 1.0
        path.append(h / 2 + (abs(phase - 0.5) * 4 - 1) * 5)
    for x in range(w):
        for y in range(h):
            d = abs(y + 0.5 - path[x])
            if d < 8:
                p.put(x, y, glow(1.0 - d / 8) if d > 1 else glow(1.0))
    return p


def ring():
    p = Picture(64, 64)
    for y in range(64):
        for x in range(64):
            d = math.hypot(x - 31.5, y - 31.5)
            if d < 30:
                a = int(220 * (d / 30) ** 2) // 24 * 24  # in steps, which keeps the file small
                p.put(x, y, (200, 230, 255, a) if a else (0, 0, 0, 0))
    return p


def ice(step):
    """Shards out of the centre, longer each frame."""
    p = Picture(64, 64)
    length = 8 + 5 * step
    for k in range(8):
        angle = k * math.pi / 4 + step * 0.1
        for t in range(length):
            x = 31.5 + math.cos(angle) * t
            y = 31.5 + math.sin(angle) * t
            width = max(1.0, 3.0 * (1 - t / length))
            p.disc(x, y, width, (200, 236, 255, 255 - 120 * t // length))
    p.disc(31.5, 31.5, 4, (255, 255, 255, 255))
    return p


def circle(step):
    """A dark red ring with marks that turn by the frame."""
    p = Picture(64, 64)
    for y in range(64):
        for x in range(64):
            d = math.hypot(x - 31.5, y - 31.5)
            if 26 <= d < 30 or 18 <= d < 20:
                p.put(x, y, (200, 40, 30, 230))
    for k in range(6):
        angle = k * math.pi / 3 + step * math.pi / 9
        p.disc(31.5 + math.cos(angle) * 23, 31.5 + math.sin(angle) * 23, 2.5, (255, 120, 60, 255))
    return p


def spark(colour):
    """A soft round spark with a white core."""
    p = Picture(32, 32)
    for y in range(32):
        for x in range(32):
            d = math.hypot(x - 15.5, y - 15.5) / 15.5
            if d < 1:
                k = (1 - d) ** 2
                core = max(0.0, 1 - d * 3)
                c = tuple(int(min(255, v * k + 255 * core)) for v in colour)
                a = int(255 * k) // 16 * 16
                p.put(x, y, c + (a,) if a else (0, 0, 0, 0))
    return p


def sheen(colour, bands):
    """Diagonal bands of the colour, light on black (the sheen adds its colour)."""
    p = Picture(64, 64)
    for y in range(64):
        for x in range(64):
            k = 0.5 + 0.5 * math.cos((x + y) * bands * math.pi / 64)
            k = round(k * 4) / 4  # in steps, which keeps the file small
            p.put(x, y, tuple(int(v * k) for v in colour) + (255,) if k else (0, 0, 0, 0))
    return p


MONSTER_SPARKS = [(255, 120, 60), (255, 220, 90), (120, 200, 255), (150, 255, 120), (230, 90, 255),
                  (255, 80, 80), (255, 255, 255), (90, 255, 220), (255, 160, 200), (200, 200, 120)]
SHEENS = [(255, 90, 60), (90, 160, 255), (120, 255, 120), (255, 220, 80), (220, 120, 255)]


def pictures():
    hit = "effect/neweffect/res/texturehit/"
    out = {hit + "b_e20.bmp": beam(0, 3), hit + "spark01_0.bmp": beam(0, 5)}
    for i in range(1, 4):
        out[hit + "b_e20%d.bmp" % i] = beam(i, 3)
    for i in range(1, 5):
        out[hit + "spark01_0%d.bmp" % i] = beam(i, 5)
    out[hit + "shield1.tga"] = ring()
    out["effect/pcbangpet/pet_phoenimin/pet_terry01.tga"] = portrait((220, 90, 40, 255))
    for i in range(1, 6):
        out["image/dovarada/effect/icevigo/%02d.tga" % i] = ice(i - 1)
    for i in range(1, 4):
        out["image/dovarada/effect/bossmonster/mamangjin%d.tga" % i] = circle(i - 1)
    monster = "image/dovarada/effect/monstereffect/"
    for i, colour in enumerate(MONSTER_SPARKS, 1):
        out[monster + "particle/monparticle0%d.tga" % i] = spark(colour)
    out[monster + "ratoo/glow.tga"] = spark((120, 255, 90))
    out[monster + "ratoo/glow1.tga"] = spark((255, 240, 120))
    for i, colour in enumerate(SHEENS, 1):
        out["image/dovarada/items/dropitem/mixs_%02d.bmp" % i] = sheen(colour, 6)
        out["image/dovarada/items/dropitem/mixm_%02d.bmp" % i] = sheen(colour, 2)
    return out


def main():
    write_pictures(data_folder(), pictures())


if __name__ == "__main__":
    main()
