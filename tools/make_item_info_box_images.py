#!/usr/bin/env python3
"""Writes the sample pictures of the item information box (the tooltip of an item) under data/image/:

  dovarada/items/iteminfobox/box*.tga
                         the nine frame pieces: the corners (14 x 14), the top and bottom edges
                         (8 x 14), the sides (14 x 8) and the centre (8 x 8), each stretched along
                         its edge by the box; the corners also cut the round corners of the
                         carried item's background
  dovarada/items/iteminfobox.tga
                         the older box's single panel (64 x 64; registered, not drawn)
  dovarada/items/weapon_onehand.bmp, weapon_twohand.bmp, weapon_knight.bmp, weapon_wizard.bmp
                         the weapon kind marks at the box's top right (18 x 16)
  dovarada/items/seal_lock.bmp.bmp
                         the sealed item's lock mark (22 x 22)
  dovarada/shopall/aging/bar.bmp, bar_.bmp, aging.bmp
                         the aging gauge (130 x 19), its fill (126 x 4, drawn cut to the
                         progress) and the aging mark over the gauge's middle (23 x 19)
  dovarada/shopall/soket.bmp, vsoket.bmp, bsoket.bmp, rsoket.bmp, ysoket.bmp, gsoket.bmp
                         the socket frames (29 x 29): empty, then one per stone colour
  dovarada/inven/infobox/socketbg.png
                         the hollow under a socket's stone (27 x 27)
  dovarada/inven/reric.bmp, nyear_01.bmp, nyear_02.bmp
                         the relic mark (22 x 22) and the two puzzle pieces (44 x 44) the bag
                         loads beside its puzzle board (loaded, not drawn)

Everything is drawn from flat shapes; the box draws its texts over the centre piece, so the
centre and the edges are dark and a little see-through. An 8-bit BMP takes black as see-through.
Run once when the pictures change; the files are committed.
Usage: tools/make_item_info_box_images.py [data folder]
"""
from make_interface_images import (CLEAR, EDGE_LIGHT, PANEL, PANEL_DARK, SLOT, TEXT, Picture, image_folder,
                                   write_pictures)

FILL = (14, 18, 30, 228)
RIM = (120, 100, 58, 255)
CORNER = 14
STEEL = (196, 204, 218, 255)
HILT = (170, 120, 60, 255)
GOLD = (236, 196, 90, 255)
STONES = {  # socket frame colours
    "soket": (150, 150, 160, 255),
    "vsoket": (168, 96, 220, 255),
    "bsoket": (80, 140, 236, 255),
    "rsoket": (224, 70, 64, 255),
    "ysoket": (236, 208, 80, 255),
    "gsoket": (90, 200, 100, 255),
}


def corner(right, bottom):
    """A rounded corner: the frame's rim on its outer sides, the fill inside the curve."""
    p = Picture(CORNER, CORNER)
    # Distance from the curve's centre, with the centre at the inner corner of the piece.
    cx = 0.5 if right else CORNER - 0.5
    cy = 0.5 if bottom else CORNER - 0.5
    for y in range(CORNER):
        for x in range(CORNER):
            d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
            if d < CORNER - 3:
                p.put(x, y, FILL)
            elif d < CORNER - 2:
                p.put(x, y, RIM)
            elif d < CORNER - 1:
                p.put(x, y, EDGE_LIGHT)
    return p


def edge(w, h, side):
    """A straight piece: the fill with the rim along its outer side ("top", "bottom", "left", "right")."""
    p = Picture(w, h, FILL)
    if side == "top":
        p.rect(0, 0, w, 1, CLEAR)
        p.rect(0, 1, w, 1, EDGE_LIGHT)
        p.rect(0, 2, w, 1, RIM)
    elif side == "bottom":
        p.rect(0, h - 1, w, 1, CLEAR)
        p.rect(0, h - 2, w, 1, EDGE_LIGHT)
        p.rect(0, h - 3, w, 1, RIM)
    elif side == "left":
        p.rect(0, 0, 1, h, CLEAR)
        p.rect(1, 0, 1, h, EDGE_LIGHT)
        p.rect(2, 0, 1, h, RIM)
    elif side == "right":
        p.rect(w - 1, 0, 1, h, CLEAR)
        p.rect(w - 2, 0, 1, h, EDGE_LIGHT)
        p.rect(w - 3, 0, 1, h, RIM)
    return p


def old_panel():
    p = Picture(64, 64, FILL)
    p.frame(0, 0, 64, 64, EDGE_LIGHT)
    p.frame(1, 1, 62, 62, RIM)
    return p


def blade(p, x, top, bottom, width):
    """A vertical blade with its point at the top."""
    p.rect(x, top + 1, width, bottom - top - 1, STEEL)
    p.rect(x + width // 2, top, 1, 1, STEEL)


def mark_one_hand():
    p = Picture(18, 16)
    blade(p, 8, 1, 10, 2)
    p.rect(5, 10, 8, 2, HILT)
    p.rect(8, 12, 2, 3, HILT)
    return p


def mark_two_hand():
    p = Picture(18, 16)
    blade(p, 7, 0, 9, 4)
    p.rect(3, 9, 12, 2, HILT)
    p.rect(8, 11, 2, 5, HILT)
    return p


def mark_knight():
    """A shield."""
    p = Picture(18, 16)
    for row in range(14):
        half = 6 if row < 8 else 6 - (row - 7)
        p.rect(9 - half, 1 + row, 2 * half, 1, STEEL if row else EDGE_LIGHT)
    p.rect(8, 2, 2, 11, RIM)
    p.rect(4, 6, 10, 2, RIM)
    return p


def mark_wizard():
    """A staff with an orb."""
    p = Picture(18, 16)
    p.rect(8, 5, 2, 11, HILT)
    p.disc(8.5, 3, 2.6, (120, 190, 255, 255))
    return p


def seal_lock():
    p = Picture(22, 22)
    p.rect(7, 3, 8, 2, STEEL)
    p.rect(6, 4, 2, 7, STEEL)
    p.rect(14, 4, 2, 7, STEEL)
    p.bevel(4, 10, 14, 10, GOLD, EDGE_LIGHT, RIM)
    p.rect(10, 13, 2, 4, PANEL_DARK)
    return p


def aging_bar():
    p = Picture(130, 19)
    p.bevel(0, 0, 130, 19, PANEL_DARK, EDGE_LIGHT, RIM)
    p.rect(2, 7, 126, 4, SLOT)
    return p


def aging_fill():
    p = Picture(126, 4)
    p.gradient(0, 0, 126, 4, (255, 214, 110, 255), (214, 120, 40, 255))
    return p


def aging_mark():
    p = Picture(23, 19)
    p.disc(11, 9, 8.4, RIM)
    p.disc(11, 9, 7, GOLD)
    p.text("+", PANEL_DARK, 9, 6)
    return p


def socket_frame(colour):
    p = Picture(29, 29)
    p.frame(3, 3, 23, 23, colour)
    p.frame(4, 4, 21, 21, tuple(c * 3 // 5 for c in colour[:3]) + (255,))
    for x, y in ((2, 2), (24, 2), (2, 24), (24, 24)):  # studs at the corners
        p.rect(x, y, 3, 3, colour)
    return p


def socket_hollow():
    p = Picture(27, 27)
    p.disc(13, 13, 11.5, (0, 0, 0, 150))
    p.disc(13, 13, 9.5, (6, 8, 14, 200))
    return p


def relic_mark():
    p = Picture(22, 22)
    for row in range(9):  # a diamond
        p.rect(11 - row, 2 + row, 2 * row, 1, (150, 90, 200, 255))
        p.rect(11 - row, 19 - row, 2 * row, 1, (110, 60, 160, 255))
    return p


def puzzle_piece(colour, label):
    p = Picture(44, 44)
    p.bevel(0, 0, 44, 44, colour, EDGE_LIGHT, RIM)
    p.text(label, TEXT)
    return p


def pictures():
    box = "dovarada/items/iteminfobox/"
    out = {
        box + "boxtopleft.tga": corner(False, False),
        box + "boxtopright.tga": corner(True, False),
        box + "boxbottomleft.tga": corner(False, True),
        box + "boxbottomright.tga": corner(True, True),
        box + "boxtopcenter.tga": edge(8, CORNER, "top"),
        box + "boxbottomcenter.tga": edge(8, CORNER, "bottom"),
        box + "boxleft.tga": edge(CORNER, 8, "left"),
        box + "boxright.tga": edge(CORNER, 8, "right"),
        box + "boxcenter.tga": edge(8, 8, "centre"),
        "dovarada/items/iteminfobox.tga": old_panel(),
        "dovarada/items/weapon_onehand.bmp": mark_one_hand(),
        "dovarada/items/weapon_twohand.bmp": mark_two_hand(),
        "dovarada/items/weapon_knight.bmp": mark_knight(),
        "dovarada/items/weapon_wizard.bmp": mark_wizard(),
        "dovarada/items/seal_lock.bmp.bmp": seal_lock(),
        "dovarada/shopall/aging/bar.bmp": aging_bar(),
        "dovarada/shopall/aging/bar_.bmp": aging_fill(),
        "dovarada/shopall/aging/aging.bmp": aging_mark(),
        "dovarada/inven/infobox/socketbg.png": socket_hollow(),
        "dovarada/inven/reric.bmp": relic_mark(),
        "dovarada/inven/nyear_01.bmp": puzzle_piece(PANEL, "1"),
        "dovarada/inven/nyear_02.bmp": puzzle_piece(PANEL, "2"),
    }
    for name, colour in STONES.items():
        out["dovarada/shopall/" + name + ".bmp"] = socket_frame(colour)
    return out


def main():
    write_pictures(image_folder(), pictures())


if __name__ == "__main__":
    main()
