#!/usr/bin/env python3
"""Writes the clan windows' sample pictures under data/image/:

  dovarada/help/helpboxcorner.tga .. box9.tga   the nine tiles of the clan frame box (corners
                                                and sides 64 wide, edges 32, the bottom row 64
                                                high), party_win.tga and box_line.tga
  dovarada/help/box-test-title*.bmp             the title plate and the small button plate
  dovarada/messagebox/button_*.bmp              OK, Cancel, Yes and No, grey and lit (32 x 16)
  dovarada/chipbutton/help1.bmp                 the help picture
  clanimage/chipbutton/*.bmp                    the mark box, the help button, the leader menu's
                                                buttons, the chief and member menus' captions
                                                (banish, break up, hand over, sub-chief, leave,
                                                help), the list bar, the title and the clan name
                                                field
  clanimage/messagebox/o*.bmp, button_deport_*  the small OK button and the banish button
  party/party_man_*.bmp                         the member icons (13 x 17)

Everything is drawn from flat shapes and the block font of make_widget_images.py at the size the
windows draw it; an 8-bit BMP takes black as see-through. Run once when the pictures change; the
files are committed. Usage: tools/make_clan_images.py [data folder]
"""
import os
import sys

from make_interface_images import Picture, data_folder, write_pictures

FRAME = (30, 36, 54, 235)
FRAME_INNER = (20, 24, 38, 235)
EDGE = (168, 140, 82, 255)
EDGE_LIGHT = (226, 200, 128, 255)
PLATE = (52, 60, 84, 255)
GREY = (86, 90, 100, 255)
LIT = (214, 176, 64, 255)
TEXT = (240, 232, 200, 255)
TEXT_DARK = (30, 26, 20, 255)
CLEAR = (0, 0, 0, 0)


def frame_tile(w, h, top, bottom, left, right):
    """A piece of the frame: the inner colour with the outer edges it borders drawn in."""
    p = Picture(w, h, FRAME)
    p.rect(4 if left else 0, 4 if top else 0, w - (4 if left else 0) - (4 if right else 0),
           h - (4 if top else 0) - (4 if bottom else 0), FRAME_INNER)
    if top:
        p.rect(0, 0, w, 2, EDGE_LIGHT)
        p.rect(0, 2, w, 1, EDGE)
    if bottom:
        p.rect(0, h - 2, w, 2, EDGE)
    if left:
        p.rect(0, 0, 2, h, EDGE_LIGHT)
        p.rect(2, 0, 1, h, EDGE)
    if right:
        p.rect(w - 2, 0, 2, h, EDGE)
    return p


def frame_tiles():
    side, tile, low = 64, 32, 64
    return {
        "helpboxcorner.tga": frame_tile(side, tile, True, False, True, False),
        "helpboxline.tga": frame_tile(tile, tile, True, False, False, False),
        "box3.tga": frame_tile(side, tile, True, False, False, True),
        "box4.tga": frame_tile(side, tile, False, False, True, False),
        "box5.tga": Picture(tile, tile, FRAME_INNER),
        "box6.tga": frame_tile(side, tile, False, False, False, True),
        "box7.tga": frame_tile(side, low, False, True, True, False),
        "box8.tga": frame_tile(tile, low, False, True, False, False),
        "box9.tga": frame_tile(side, low, False, True, False, True),
    }


def plate(w, h, label=""):
    p = Picture(w, h, PLATE)
    p.bevel(0, 0, w, h, PLATE, EDGE_LIGHT, EDGE)
    if label:
        p.text(label, TEXT)
    return p


def button(w, h, label, lit):
    p = Picture(w, h)
    fill = LIT if lit else GREY
    p.bevel(0, 0, w, h, fill, EDGE_LIGHT, TEXT_DARK)
    p.text(label, TEXT_DARK if lit else TEXT)
    return p


def member_icon(colour):
    p = Picture(13, 17)
    p.disc(6, 4, 3.5, colour)
    p.rect(2, 9, 9, 8, colour)
    return p


def pictures():
    named = {}
    for name, picture in frame_tiles().items():
        named["dovarada/help/" + name] = picture
    named["dovarada/help/party_win.tga"] = frame_tile(64, 64, True, True, True, True)
    line = Picture(240, 10)
    line.rect(0, 4, 240, 2, EDGE)
    named["dovarada/help/box_line.tga"] = line
    named["dovarada/help/box-test-title.bmp"] = plate(152, 28)
    named["dovarada/help/box-test-title2.bmp"] = plate(48, 23)
    for label, word in (("ok", "OK"), ("cancel", "X"), ("yes", "YES"), ("no", "NO")):
        named["dovarada/messagebox/button_%s_glay.bmp" % label] = button(32, 16, word, False)
        named["dovarada/messagebox/button_%s_yellow.bmp" % label] = button(32, 16, word, True)
    named["dovarada/chipbutton/help1.bmp"] = plate(30, 30, "?")
    chip = "clanimage/chipbutton/"
    mark_box = Picture(69, 59)
    mark_box.frame(0, 0, 69, 59, EDGE)
    mark_box.frame(18, 13, 34, 34, EDGE_LIGHT)
    named[chip + "mark-box.bmp"] = mark_box
    named[chip + "bt_help.bmp"] = plate(30, 30, "?")
    for name, word in (("whc", "WH"), ("whr", "WR"), ("m", "MK"), ("r", "RM"), ("cr", "CR"), ("h", "HP")):
        named[chip + name + ".bmp"] = button(64, 24, word, False)
        named[chip + name + "1.bmp"] = button(64, 24, word, True)
    named[chip + "s.bmp"] = button(32, 16, "S", False)
    named[chip + "s1.bmp"] = button(32, 16, "S", True)
    named["clanimage/messagebox/o.bmp"] = button(32, 16, "O", False)
    named["clanimage/messagebox/o1.bmp"] = button(32, 16, "O", True)
    named["clanimage/messagebox/button_deport_glay.bmp"] = button(32, 16, "OUT", False)
    named["clanimage/messagebox/button_deport_yellow.bmp"] = button(32, 16, "OUT", True)
    bar = Picture(8, 160, FRAME_INNER)
    bar.frame(0, 0, 8, 160, EDGE)
    named[chip + "scl_bar.bmp"] = bar
    named[chip + "title.bmp"] = plate(152, 28, "CLAN")
    field = Picture(100, 20, FRAME_INNER)
    field.frame(0, 0, 100, 20, EDGE)
    named[chip + "clan_name.bmp"] = field
    for name, word in (("r", "BANISH"), ("cr", "BREAK UP"), ("m", "MAKE"), ("h", "HELP"), ("out", "LEAVE"),
                       ("lc", "HAND OVER"), ("sub", "SUB-CHIEF")):
        named[chip + "txt_%s_.bmp" % name] = button(120, 30, word, False)
        named[chip + "txt_%s.bmp" % name] = button(120, 30, word, True)
    named["party/party_man_0.bmp"] = member_icon(GREY)
    named["party/party_man_1.bmp"] = member_icon(LIT)
    named["party/party_man_jang.bmp"] = member_icon(EDGE_LIGHT)
    return named


def main():
    write_pictures(os.path.join(data_folder(), "image"), pictures())


if __name__ == "__main__":
    sys.exit(main())
