#!/usr/bin/env python3
"""Writes the pictures of the items used by right click under data/image/dovarada/:

  skill/forceorb/fos_0N.tga   the force orbs' running-skill icons: a 32 x 32 glowing orb with its
                              level, for N = 1..12 (the first series), 21..32 (the second series,
                              a cooler glow) and 35..37 (the magic force orbs, violet)
  event/prizegold.tga,        the prize box's pictures of a gold and an experience prize (64 x 64)
  event/prizeexp.tga

Drawn from flat shapes and the block font of make_interface_images.py. Run once when the pictures
change; the files are committed.
Usage: tools/make_item_use_images.py [data folder]
"""
from make_interface_images import CLEAR, EDGE, Picture, image_folder, write_pictures

# The glow of each series: outer, inner and the level's colour.
SERIES = {
    1: ((150, 90, 20, 255), (255, 200, 80, 255), (60, 30, 0, 255)),
    2: ((30, 90, 150, 255), (120, 210, 255, 255), (0, 30, 60, 255)),
    3: ((90, 30, 140, 255), (220, 140, 255, 255), (40, 0, 60, 255)),
}


def orb(series, level):
    outer, inner, ink = SERIES[series]
    p = Picture(32, 32, CLEAR)
    p.disc(16, 16, 15, EDGE)
    p.disc(16, 16, 14, outer)
    p.disc(14, 14, 9, inner)
    p.text(str(level), ink, 16 - 3 * len(str(level)), 12)
    return p


def prize(label, fill):
    p = Picture(64, 64, CLEAR)
    p.bevel(0, 0, 64, 64, fill, EDGE, (40, 30, 10, 255))
    p.text(label, (255, 246, 200, 255), 32 - 3 * len(label), 28)
    return p


def pictures():
    out = {
        "dovarada/event/prizegold.tga": prize("GOLD", (150, 120, 30, 255)),
        "dovarada/event/prizeexp.tga": prize("EXP", (40, 110, 60, 255)),
    }
    for series, first, count in ((1, 1, 12), (2, 21, 12), (3, 35, 3)):
        for level in range(1, count + 1):
            out["dovarada/skill/forceorb/fos_0%d.tga" % (first + level - 1)] = orb(series, level)
    return out


def main():
    write_pictures(image_folder(), pictures())


if __name__ == "__main__":
    main()
