#!/usr/bin/env python3
"""Writes the pictures of the items used by right click under data/image/dovarada/:

  skill/forceorb/fos_0N.tga   the force orbs' running-skill icons: a 32 x 32 glowing orb with its
                              level, for N = 1..12 (the first series), 21..32 (the second series,
                              a cooler glow) and 35..37 (the magic force orbs, violet)
  event/prizegold.tga,        the prize box's pictures of a gold and an experience prize (64 x 64)
  event/prizeexp.tga
  premium/<item>.tga          the running premium items' icons down the screen's right edge
                              (32 x 32): a tile of the item's colour with its short name, and
  premium/<item>_back.tga     the same darkened, which covers the part of the time already spent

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


# The premium items' icons: file stem, short name, colour.
PREMIUM = [
    ("thirdeyes", "EYE", (60, 140, 200)), ("expuppotion", "EXP", (60, 170, 80)), ("vampiric", "HP", (180, 40, 50)),
    ("m_rechar", "MP", (50, 80, 200)), ("m_might", "WT", (150, 110, 50)), ("m_reduce", "MP-", (80, 100, 180)),
    ("m_phoenix", "PHX", (220, 110, 30)), ("pet_terry-pose", "PET", (220, 90, 40)),
    ("pet_nepsys-pose", "PET", (40, 120, 220)), ("pet_io-pose", "PET", (90, 180, 90)),
    ("pet-mute-pose", "PET", (160, 90, 200)), ("vampiric_ex", "HP+", (150, 20, 60)),
    ("s_reduce", "ST-", (170, 160, 50)), ("wingofbabel_1", "W1", (120, 150, 210)),
    ("wingofbabel_2", "W2", (120, 150, 210)), ("wingofbabel_3", "W3", (120, 150, 210)),
    ("wingofbabel_4", "W4", (120, 150, 210)), ("warehouse_a", "WHA", (130, 100, 60)),
    ("warehouse_b", "WHB", (130, 100, 60)), ("warehouse_c", "WHC", (130, 100, 60)),
    ("warehouse_d", "WHD", (130, 100, 60)),
]


def premium(name, colour, spent):
    k = 0.35 if spent else 1.0
    fill = tuple(int(c * k) for c in colour) + (255,)
    p = Picture(32, 32, CLEAR)
    p.rect(1, 1, 30, 30, fill)
    p.frame(0, 0, 32, 32, EDGE)
    p.text(name, (255, 250, 220, 255) if not spent else (120, 120, 110, 255))
    return p


def pictures():
    out = {
        "dovarada/event/prizegold.tga": prize("GOLD", (150, 120, 30, 255)),
        "dovarada/event/prizeexp.tga": prize("EXP", (40, 110, 60, 255)),
    }
    for series, first, count in ((1, 1, 12), (2, 21, 12), (3, 35, 3)):
        for level in range(1, count + 1):
            out["dovarada/skill/forceorb/fos_0%d.tga" % (first + level - 1)] = orb(series, level)
    for stem, name, colour in PREMIUM:
        out["dovarada/premium/%s.tga" % stem] = premium(name, colour, False)
        out["dovarada/premium/%s_back.tga" % stem] = premium(name, colour, True)
    return out


def main():
    write_pictures(image_folder(), pictures())


if __name__ == "__main__":
    main()
