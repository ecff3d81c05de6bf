#!/usr/bin/env python3
"""Writes the clan notice board's sample pictures under data/image/dovarada/help/:

  box1.tga, box2.tga            the frame's top-left corner and top edge (the other seven tiles
                                and box_line.tga are the clan frame's, tools/make_clan_images.py)
  bltr.tga                      the title (128 x 64)
  bltr_paper291_145.tga         the paper behind the clan's figures
  bltr_paper_txt.tga            the figures' captions on the paper (256 x 128)
  bltr_list-title.tga           the ranking's column header (512 x 32, drawn from its left)
  bltr_clann.bmp, bltr_clanb.bmp the clan-name label and the mark frame
  bltr_box.bmp                  a button's box
  bltr_bt1..3.bmp, bltr_bt1..3_.bmp  the ranking, reward and close labels, lit and plain
  bltr_list-title.bmp, bltr_list-line.bmp  the ranking page's title and one list line

Flat shapes and the 5 x 7 block font only, at the size the board draws each. Run once when the
pictures change; the files are committed.
Usage: tools/make_notice_board_images.py [data folder]
"""
import os

import make_interface_images as ui
from make_clan_images import EDGE, EDGE_LIGHT, FRAME, LIT, TEXT, frame_tile

PAPER = (86, 70, 46, 255)
PAPER_DARK = (60, 48, 30, 255)
INK = (236, 210, 140, 255)
CLEAR = (0, 0, 0, 0)
BOX = (44, 52, 76, 255)
LINE = (36, 42, 62, 255)
LINE_EDGE = (70, 80, 108, 255)


def label(w, h, text, colour, fill=CLEAR):
    p = ui.Picture(w, h, fill)
    p.text(text, colour)
    return p


def paper(w, h):
    p = ui.Picture(w, h, PAPER)
    p.bevel(0, 0, w, h, PAPER, PAPER_DARK, PAPER_DARK)
    p.frame(3, 3, w - 6, h - 6, PAPER_DARK)
    return p


def paper_text():
    """The captions of the income, the tax and the total, beside where the board writes them."""
    p = ui.Picture(256, 128, CLEAR)
    for y, caption in ((28, "INCOME"), (46, "TAX"), (65, "TOTAL")):
        p.text(caption, INK, x=4, y=y + 2)
    return p


def title():
    p = ui.Picture(128, 64, CLEAR)
    p.bevel(8, 18, 112, 28, FRAME, EDGE_LIGHT, EDGE)
    p.text("NOTICE", LIT, y=21)
    p.text("BOARD", LIT, y=31)
    return p


def list_header():
    p = ui.Picture(512, 32, CLEAR)
    p.bevel(0, 6, 287, 20, BOX, EDGE_LIGHT, EDGE)
    for x, caption in ((6, "NO"), (47, "CLAN"), (157, "POINTS"), (223, "DATE")):
        p.text(caption, TEXT, x=x, y=13)
    return p


def mark_frame():
    p = ui.Picture(49, 49, CLEAR)
    p.bevel(0, 0, 49, 49, BOX, EDGE_LIGHT, EDGE)
    p.rect(7, 7, 35, 35, (8, 10, 16, 255))
    return p


def list_line():
    p = ui.Picture(287, 20, LINE)
    p.rect(0, 19, 287, 1, LINE_EDGE)
    p.rect(22, 0, 1, 19, LINE_EDGE)
    return p


def pictures():
    side, tile = 64, 32
    named = {
        "box1.tga": frame_tile(side, tile, True, False, True, False),
        "box2.tga": frame_tile(tile, tile, True, False, False, False),
        "bltr.tga": title(),
        "bltr_paper291_145.tga": paper(291, 145),
        "bltr_paper_txt.tga": paper_text(),
        "bltr_list-title.tga": list_header(),
        "bltr_clann.bmp": label(116, 12, "CLAN", LIT),
        "bltr_clanb.bmp": mark_frame(),
        "bltr_box.bmp": ui.button(68, 23, "", BOX),
        "bltr_list-title.bmp": label(143, 19, "CLAN RANKING", LIT),
        "bltr_list-line.bmp": list_line(),
    }
    for n, word in ((1, "RANKING"), (2, "REWARD"), (3, "CLOSE")):
        named["bltr_bt%d.bmp" % n] = label(47, 12, word, LIT)
        named["bltr_bt%d_.bmp" % n] = label(47, 12, word, TEXT)
    return {"dovarada/help/" + name: p for name, p in named.items()}


def main():
    ui.write_pictures(ui.image_folder(), pictures())


if __name__ == "__main__":
    main()
