#!/usr/bin/env python3
"""Writes the drawn icons of the sample items under data/image/dovarada/items/:

  weapon/itwa101.bmp itws101.bmp itws201.bmp   the sample hatchet, bow and sword
  defense/itda101.bmp itdb101.bmp itds101.bmp  the sample jerkin, boots and shield
  accessory/itor101.bmp                        the sample ring
  potion/itpl101.bmp itpm101.bmp itps101.bmp   the first life, mana and stamina potions
  gold/itgg101.bmp exp/itgg102.bmp             gold and experience

each at the size of its row in tools/item_table.txt (8-bit BMP; black is see-through). The icons
of every other row are made by the build (tools/make_item_icons.cpp) into the game folder. Run
once when the pictures change; the files are committed.
Usage: tools/make_item_images.py [data folder]
"""
from make_interface_images import EDGE, EDGE_LIGHT, PANEL_DARK, TEXT_HOT, Picture, image_folder, write_pictures

WOOD = (128, 86, 44, 255)
STEEL = (190, 196, 208, 255)
STEEL_DARK = (110, 116, 130, 255)
CLOTH = (150, 118, 80, 255)
LEATHER = (110, 72, 40, 255)
COPPER = (196, 120, 60, 255)
GOLD = (230, 196, 60, 255)


def hatchet():
    p = Picture(44, 88)
    p.rect(20, 20, 5, 64, WOOD)
    p.bevel(8, 8, 24, 20, STEEL, EDGE_LIGHT, STEEL_DARK)
    p.rect(4, 10, 6, 16, STEEL)
    return p


def bow():
    p = Picture(44, 88)
    for y in range(6, 82):
        t = (y - 44) / 38.0
        x = int(26 - 16 * (1 - t * t))
        p.rect(x, y, 3, 1, WOOD)
    p.rect(26, 6, 1, 76, EDGE_LIGHT)
    p.rect(12, 40, 4, 8, LEATHER)
    return p


def sword():
    p = Picture(44, 88)
    p.bevel(18, 4, 8, 58, STEEL, EDGE_LIGHT, STEEL_DARK)
    p.rect(8, 62, 28, 5, GOLD)
    p.rect(19, 67, 6, 14, LEATHER)
    p.disc(22, 83, 3, GOLD)
    return p


def jerkin():
    p = Picture(66, 88)
    p.bevel(14, 10, 38, 70, CLOTH, EDGE_LIGHT, PANEL_DARK)
    p.rect(4, 12, 12, 34, CLOTH)
    p.rect(50, 12, 12, 34, CLOTH)
    for y in range(20, 76, 8):
        p.rect(16, y, 34, 1, LEATHER)
    return p


def boots():
    p = Picture(44, 44)
    for x0 in (6, 24):
        p.rect(x0, 6, 10, 26, LEATHER)
        p.rect(x0, 30, 16, 8, LEATHER)
        p.rect(x0, 36, 16, 2, PANEL_DARK)
    return p


def shield():
    p = Picture(44, 66)
    p.bevel(4, 4, 36, 48, STEEL_DARK, EDGE_LIGHT, PANEL_DARK)
    for y in range(52, 62):
        w = 36 - (y - 51) * 3
        p.rect(22 - w // 2, y, w, 1, STEEL_DARK)
    p.disc(22, 28, 7, GOLD)
    return p


def ring():
    p = Picture(22, 22)
    p.disc(11, 12, 8, COPPER)
    p.disc(11, 12, 5, (0, 0, 0, 0))
    p.disc(11, 4, 3, (80, 160, 220, 255))
    return p


def potion(colour):
    p = Picture(22, 22)
    p.rect(9, 2, 4, 5, EDGE)
    p.disc(11, 13, 7, colour)
    p.rect(8, 9, 2, 2, EDGE_LIGHT)
    return p


def coins(label, colour):
    p = Picture(44, 44)
    for cx, cy in ((14, 28), (28, 28), (21, 18)):
        p.disc(cx, cy, 9, colour)
        p.disc(cx, cy, 6, tuple(max(0, v - 40) if i < 3 else v for i, v in enumerate(colour)))
    p.text(label, TEXT_HOT, None, 34)
    return p


def pictures():
    return {
        "dovarada/items/weapon/itwa101.bmp": hatchet(),
        "dovarada/items/weapon/itws101.bmp": bow(),
        "dovarada/items/weapon/itws201.bmp": sword(),
        "dovarada/items/defense/itda101.bmp": jerkin(),
        "dovarada/items/defense/itdb101.bmp": boots(),
        "dovarada/items/defense/itds101.bmp": shield(),
        "dovarada/items/accessory/itor101.bmp": ring(),
        "dovarada/items/potion/itpl101.bmp": potion((210, 40, 40, 255)),
        "dovarada/items/potion/itpm101.bmp": potion((50, 80, 220, 255)),
        "dovarada/items/potion/itps101.bmp": potion((60, 180, 70, 255)),
        "dovarada/items/gold/itgg101.bmp": coins("G", GOLD),
        "dovarada/items/exp/itgg102.bmp": coins("XP", (120, 200, 230, 255)),
    }


def main():
    write_pictures(image_folder(), pictures())


if __name__ == "__main__":
    main()
