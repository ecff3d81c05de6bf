#!/usr/bin/env python3
"""Writes the sample pictures of the older interface's message and amount boxes under data/image/:

  dovarada/messagebox/cutbox/boxleft.tga, boxright.tga (32 x 64) and boxcenter.tga (16 x 64)
                                  the three pieces of a short message's frame at the top of the
                                  screen (the text sits 43 right and 17 down of its left edge)
  dovarada/messagebox/boxmain.tga the amount and question box (256 x 128): room for two text lines
                                  at 15 and 40, the count field's place at (34, 62) and the two
                                  buttons' places at (40, 95) and (94, 95)
  dovarada/messagebox/count.bmp   the count field (109 x 25) with its up and down arrows at its right
                                  end (19 x 13 each, from x 90)
  dovarada/messagebox/arrow_up.bmp, arrow_down.bmp
                                  the hovered arrows (19 x 13)
  dovarada/messagebox/star.bmp    the star of the star purchase box (32 x 32)
  dovarada/messagebox/c.bmp, c1.bmp
                                  its close button, at rest and hovered (32 x 16)
  dovarada/inven/pr_box.tga       the small price frame the box object registers with the others

(written in lower case like the rest of the folder; the game finds names without regard to case)

Everything is drawn from flat shapes at the size the boxes draw it; the boxes draw their texts in
white, so every panel under a text is dark. An 8-bit BMP takes black as see-through. Run once when
the pictures change; the files are committed. Usage: tools/make_message_box_images.py [data folder]
"""
from make_clan_images import button as clan_button
from make_interface_images import EDGE, EDGE_LIGHT, PANEL, PANEL_DARK, SLOT, Picture, image_folder, write_pictures

FRAME = (22, 26, 42, 230)
FIELD = (10, 12, 20, 255)
ARROW = (150, 156, 170, 255)
ARROW_LIT = (236, 200, 96, 255)
STAR = (250, 214, 80, 255)


def message_piece(w, left, right):
    """A piece of the message frame: top and bottom edges, and the outer side where it has one."""
    p = Picture(w, 64)
    p.rect(0, 8, w, 44, FRAME)
    p.rect(0, 8, w, 1, EDGE_LIGHT)
    p.rect(0, 51, w, 1, EDGE)
    if left:
        p.rect(0, 8, 8, 44, (0, 0, 0, 0))
        p.rect(8, 8, 1, 44, EDGE_LIGHT)
    if right:
        p.rect(w - 8, 8, 8, 44, (0, 0, 0, 0))
        p.rect(w - 9, 8, 1, 44, EDGE)
    return p


def main_box():
    p = Picture(256, 128)
    p.bevel(0, 0, 256, 128, PANEL, EDGE_LIGHT, EDGE)
    p.rect(2, 2, 252, 1, EDGE)
    return p


def triangle(p, x, y, w, h, up, colour):
    """A filled triangle in the w x h cell at (x, y), pointing up or down."""
    for row in range(h):
        half = (row if up else h - 1 - row) * (w // 2) // max(1, h - 1)
        p.rect(x + w // 2 - half, y + row, 2 * half + 1, 1, colour)


def arrow(up, colour, fill):
    p = Picture(19, 13)
    p.bevel(0, 0, 19, 13, fill, EDGE_LIGHT, PANEL_DARK)
    triangle(p, 5, 3, 9, 7, up, colour)
    return p


def count_field():
    p = Picture(109, 25)
    p.rect(0, 0, 109, 25, FIELD)
    p.frame(0, 0, 90, 25, EDGE)
    p.bevel(90, 0, 19, 13, SLOT, EDGE_LIGHT, PANEL_DARK)
    p.bevel(90, 13, 19, 12, SLOT, EDGE_LIGHT, PANEL_DARK)
    triangle(p, 95, 3, 9, 7, True, ARROW)
    triangle(p, 95, 15, 9, 7, False, ARROW)
    return p


def star():
    """A round body with four points."""
    p = Picture(32, 32)
    p.disc(15.5, 15.5, 7, STAR)
    triangle(p, 11, 1, 9, 9, True, STAR)
    triangle(p, 11, 22, 9, 9, False, STAR)
    for col in range(9):  # the side points, one column at a time
        half = col * 4 // 8
        p.rect(1 + col, 15 - half, 1, 2 * half + 1, STAR)
        p.rect(30 - col, 15 - half, 1, 2 * half + 1, STAR)
    return p


def price_box():
    p = Picture(64, 24)
    p.bevel(0, 0, 64, 24, PANEL_DARK, EDGE_LIGHT, EDGE)
    return p


def pictures():
    box = "dovarada/messagebox/"
    return {
        box + "cutbox/boxleft.tga": message_piece(32, True, False),
        box + "cutbox/boxright.tga": message_piece(32, False, True),
        box + "cutbox/boxcenter.tga": message_piece(16, False, False),
        box + "boxmain.tga": main_box(),
        box + "count.bmp": count_field(),
        box + "arrow_up.bmp": arrow(True, ARROW_LIT, PANEL),
        box + "arrow_down.bmp": arrow(False, ARROW_LIT, PANEL),
        box + "star.bmp": star(),
        box + "c.bmp": clan_button(32, 16, "X", False),
        box + "c1.bmp": clan_button(32, 16, "X", True),
        "dovarada/inven/pr_box.tga": price_box(),
    }


def main():
    write_pictures(image_folder(), pictures())


if __name__ == "__main__":
    main()
