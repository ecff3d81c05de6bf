#!/usr/bin/env python3
"""Writes the castle siege window's sample pictures and texts under data/image/:

  dovarada/siege/war_*.bmp         the castle menu: its two pages, the tower strip and the
                                   defence box, the tab labels, the buttons, the element,
                                   soldier and option icons, the tower-slot marks, the tax
                                   knob, arrow and bar
  dovarada/siege/tower_image.bmp   the HUD's standing-tower picture (the sliding siege-start
                                   picture is the arena overlay's, tools/make_zezovuro_images.py)
  dovarada/player/ha_b1..8.tga     the movie window's eight frame tiles
  dovarada/player/habox_0n.bmp,
  ha_sn_.bmp, ha_sn.bmp, ha0n.bmp  its boxes, interval buttons (plain and chosen) and labels
  dovarada/help/castlewin.sin,
  castlelose.sin                   the texts of the siege result box

Flat shapes and the 5 x 7 block font only, at the size the window draws each. Run once when the
pictures change; the files are committed.
Usage: tools/make_siege_images.py [data folder]
"""
import os

import make_interface_images as ui

CLEAR = (0, 0, 0, 0)
STONE = (58, 54, 50, 255)
STONE_DARK = (30, 28, 26, 255)
GOLD = (226, 188, 84, 255)
ICE = (90, 170, 236, 255)
LIGHTNING = (236, 220, 70, 255)
FIRE = (226, 86, 40, 255)
GREY = (96, 96, 96, 255)
GREEN = (80, 176, 80, 255)
SOLDIER = ((150, 120, 80, 255), (110, 130, 170, 255), (170, 70, 70, 255))


def paste(p, x, y, picture):
    for yy in range(picture.h):
        for xx in range(picture.w):
            p.put(x + xx, y + yy, picture.px[yy * picture.w + xx])


def page(title, switch):
    """A page of the menu (268 x 302 at (70, 70)) with its plain buttons: the page switch, OK and
    cancel; the window draws their highlights over them."""
    p = ui.Picture(268, 302, STONE)
    p.bevel(0, 0, 268, 302, STONE, ui.EDGE_LIGHT, ui.EDGE)
    p.frame(4, 4, 260, 294, ui.EDGE)
    p.text(title, GOLD, y=8)
    paste(p, 29, 269, ui.button(68, 23, switch, ui.BUTTON))
    paste(p, 144, 269, ui.button(48, 23, "OK", ui.BUTTON))
    paste(p, 197, 269, ui.button(48, 23, "CANCEL", ui.BUTTON))
    return p


def tax_page():
    p = page("CASTLE TAX", "DEFENCE")
    p.rect(26, 73, 220, 10, STONE_DARK)  # the tax bar's track
    p.frame(25, 72, 222, 12, ui.EDGE)
    for i in range(11):
        p.rect(26 + 22 * i, 86, 1, 4, ui.EDGE_LIGHT)
    p.rect(20, 168, 228, 60, STONE_DARK)
    p.frame(20, 168, 228, 60, ui.EDGE)
    return p


def defence_page():
    p = page("CASTLE DEFENCE", "TAX")
    paste(p, 77, 21, ui.label(49, 11, "TOWER"))
    paste(p, 176, 21, ui.label(49, 11, "SOLDIER"))
    p.rect(36, 216, 30, 30, STONE_DARK)
    p.rect(120, 216, 30, 30, STONE_DARK)
    p.rect(204, 216, 30, 30, STONE_DARK)
    return p


def tower_strip():
    p = ui.Picture(249, 22, STONE_DARK)
    for i, x in enumerate((0, 38, 77, 118, 158, 198)):
        p.frame(x, 0, 51, 22, ui.EDGE)
        p.text(str(i + 1), ui.TEXT, x=x + 23, y=8)
    return p


def box(w, h):
    p = ui.Picture(w, h, STONE_DARK)
    p.frame(0, 0, w, h, ui.EDGE)
    return p


def icon(colour, mark, chosen=False):
    p = ui.Picture(30, 30, STONE_DARK)
    p.disc(14.5, 14.5, 12, colour)
    if chosen:
        p.frame(0, 0, 30, 30, GOLD)
        p.frame(1, 1, 28, 28, GOLD)
    else:
        p.frame(0, 0, 30, 30, ui.EDGE)
    p.text(mark, STONE_DARK)
    return p


def slot_mark(n):
    p = ui.Picture(51, 22, CLEAR)
    p.frame(0, 0, 51, 22, GOLD)
    p.frame(1, 1, 49, 20, GOLD)
    p.text(str(n), GOLD, x=23, y=8)
    return p


def knob():
    p = ui.Picture(16, 16, CLEAR)
    p.disc(7.5, 7.5, 7, ui.EDGE_LIGHT)
    p.disc(7.5, 7.5, 4, GOLD)
    return p


def arrow():
    p = ui.Picture(16, 16, CLEAR)
    for y in range(8):
        p.rect(8 - (8 - y), 4 + y, 2 * (8 - y), 1, GREEN)
    return p


def tower_picture():
    p = ui.Picture(16, 32, CLEAR)
    p.rect(3, 8, 10, 24, GREY)
    for x in (2, 7, 12):
        p.rect(x, 4, 3, 4, GREY)
    p.rect(6, 14, 4, 6, STONE_DARK)
    return p


def frame_tile(w, h):
    p = ui.Picture(w, h, STONE)
    p.rect(0, 0, w, 2, ui.EDGE_LIGHT)
    p.rect(0, h - 2, w, 2, ui.EDGE)
    return p


def corner(tx, ty):
    p = ui.Picture(64, 64, STONE)
    p.frame(0, 0, 64, 64, ui.EDGE)
    p.disc(tx, ty, 6, GOLD)
    return p


def pictures():
    siege = "dovarada/siege/"
    named = {
        siege + "war_tax.bmp": tax_page(),
        siege + "war_menu.bmp": defence_page(),
        siege + "war_button.bmp": tower_strip(),
        siege + "war_box.bmp": box(248, 88),
        siege + "war_soldier_text.bmp": ui.label(49, 11, "SOLDIER", colour=GOLD),
        siege + "war_tower_text.bmp": ui.label(49, 11, "TOWER", colour=GOLD),
        siege + "war_button_ok01_.bmp": ui.button(48, 23, "TAKE", ui.BUTTON),
        siege + "war_button_creat.bmp": ui.button(68, 23, "TAX", ui.BUTTON_HOT),
        siege + "war_tax_button_defense.bmp": ui.button(68, 23, "DEFENCE", ui.BUTTON_HOT),
        siege + "war_button_ok.bmp": ui.button(48, 23, "OK", ui.BUTTON_HOT),
        siege + "war_button_cancel.bmp": ui.button(48, 23, "CANCEL", ui.BUTTON_HOT),
        siege + "war_arrow01.bmp": knob(),
        siege + "war_arrow02.bmp": arrow(),
        siege + "war_tax_graph.bmp": ui.gauge(220, 10, GOLD, (160, 110, 40, 255)),
        siege + "war_hp.bmp": icon(GREEN, "HP"),
        siege + "war_attack.bmp": icon(FIRE, "AT"),
        siege + "war_eva.bmp": icon(ICE, "EV"),
        siege + "tower_image.bmp": tower_picture(),
    }
    for name, colour, mark in (("ice", ICE, "I"), ("ele", LIGHTNING, "L"), ("fire", FIRE, "F")):
        named[siege + "war_%s01.bmp" % name] = icon(colour, mark)
        named[siege + "war_%s.bmp" % name] = icon(colour, mark, chosen=True)
    for n, name in enumerate(("ricam", "ricay", "bress")):
        named[siege + "war_soldier_%s_01.bmp" % name] = icon(GREY, str(n + 1))
        named[siege + "war_soldier_%s.bmp" % name] = icon(SOLDIER[n], str(n + 1), chosen=True)
    for n, name in enumerate(("outa", "outb", "ina", "inb", "inc", "ind")):
        named[siege + "war_castle_%s.bmp" % name] = slot_mark(n + 1)

    player = "dovarada/player/"
    tiles = {1: corner(52, 52), 2: frame_tile(32, 64), 3: corner(12, 52), 4: frame_tile(32, 32),
             5: corner(12, 12), 6: frame_tile(64, 64), 7: corner(52, 12), 8: frame_tile(32, 32)}
    for n, tile in tiles.items():
        named[player + "ha_b%d.tga" % n] = tile
    for n, (w, h) in enumerate(((149, 23), (68, 23), (48, 23)), 1):
        named[player + "habox_0%d.bmp" % n] = box(w, h)
    for n, mark in enumerate(("0", "1", "2"), 1):
        named[player + "ha_s%d_.bmp" % n] = ui.button(32, 32, mark, ui.BUTTON)
        named[player + "ha_s%d.bmp" % n] = ui.button(32, 32, mark, ui.BUTTON_HOT)
    named[player + "ha01.bmp"] = ui.label(32, 16, "CLOSE", colour=ui.TEXT_HOT)
    named[player + "ha02.bmp"] = ui.label(32, 16, "CLOSE")
    named[player + "ha03.bmp"] = ui.label(36, 12, "DRAW")
    return named


TEXTS = {
    "dovarada/help/castlewin.sin": "The castle holds\n\nYour clan stands victorious.\nThe castle and its treasury\nare yours until the next siege.\n",
    "dovarada/help/castlelose.sin": "The siege is over\n\nThe castle did not fall to\nyour clan this time.\nGather your strength for the next.\n",
}


def main():
    root = ui.image_folder()
    ui.write_pictures(root, pictures())
    for name, text in TEXTS.items():
        with open(os.path.join(root, name), "w", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
