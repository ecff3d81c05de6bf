#!/usr/bin/env python3
"""Writes the sample pictures of the inventory window under data/image/:

  dovarada/inven/inven.bmp          the panel (800 x 200): the bag grid, the equipment places,
                                    the belt, the gold and weight cells and the button places
  dovarada/inven/cover*.bmp         the backs of worn places (22, 44 and 66 x 110)
  dovarada/inven/potionback.bmp     the belt's back (77 x 25)
  dovarada/inven/costume-ui.bmp     the costume panel (220 x 116) and its button mark
  dovarada/inven/questitem*.bmp     the quest button on and off, and the quest view's tile
  dovarada/inven/infobox/*.bmp      the labels the hovered buttons show
  dovarada/inven/nyear_00.bmp       the puzzle board (88 x 88) shown while a piece is carried
  dovarada/inven/inven-sale.bmp     the own personal shop's label
  dovarada/indishop/indishop_icon.bmp  the own personal shop's icon
  effect/forceorb/p_0?.tga          the eight frames of the force orb's glow
  effect/intereffect/uc-0?.bmp      the four frames of the mark over a clan scroll with a destination
  effect/intereffect/uc-hall.tga    the ring that sparkles over a place of the window
  effect/particle/invenpaticle?.tga the window's five particles

Everything is drawn from flat shapes and the block font of make_widget_images.py, at the size
the window draws it. Run once when the pictures change; the files are committed.
Usage: tools/make_inventory_images.py [data folder]
"""
from make_interface_images import (BUTTON, BUTTON_HOT, EDGE, EDGE_LIGHT, PANEL, PANEL_DARK, SLOT, TEXT_HOT,
                                   Picture, button, image_folder, label, write_pictures)

PANEL_TOP = 400  # the panel's screen top when it is fully up

# The equipment places (left, top, right, bottom on the screen) and the buttons of the window.
PLACES = [(575, 434, 640, 544), (723, 434, 788, 544), (649, 434, 714, 544), (305, 439, 326, 460),
          (357, 439, 378, 460), (331, 439, 352, 460), (383, 439, 404, 460), (412, 439, 455, 482),
          (463, 439, 506, 482), (514, 439, 557, 482), (509, 490, 530, 511), (536, 490, 557, 511)]
BUTTONS = [(26, 572, 48, 591, "1"), (48, 572, 70, 591, "2"), (519, 514, 538, 533, "I"), (541, 514, 560, 533, "II"),
           (266, 572, 288, 591, "X"), (120, 572, 140, 591, "G"), (70, 572, 92, 591, "Q"), (98, 572, 120, 591, "S"),
           (497, 514, 516, 533, "C"), (525, 535, 555, 552, "R")]


def panel():
    p = Picture(800, 200)
    p.bevel(0, 0, 800, 200, PANEL, EDGE_LIGHT, EDGE)
    # The bag grid: 12 x 6 cells of 22 pixels from (23, 436).
    p.rect(23, 36, 264, 132, SLOT)
    for i in range(13):
        p.rect(23 + 22 * i, 36, 1, 132, PANEL_DARK)
    for j in range(7):
        p.rect(23, 36 + 22 * j, 264, 1, PANEL_DARK)
    for left, top, right, bottom in PLACES:
        p.rect(left, top - PANEL_TOP, right - left, bottom - top, SLOT)
        p.frame(left - 1, top - PANEL_TOP - 1, right - left + 2, bottom - top + 2, EDGE)
    for left, top, right, bottom, mark in BUTTONS:
        p.bevel(left, top - PANEL_TOP, right - left, bottom - top, BUTTON, EDGE_LIGHT, PANEL_DARK)
        p.text(mark, TEXT_HOT, left + (right - left - len(mark) * 6) // 2 + 1, top - PANEL_TOP + 6)
    # The gold and weight cells.
    p.rect(121, 179, 88, 13, PANEL_DARK)
    p.rect(322, 73, 82, 13, PANEL_DARK)
    p.text("INVENTORY", TEXT_HOT, 340, 12, 2)
    return p


def cover(w, h):
    p = Picture(w, h)
    p.rect(0, 0, w, h, (60, 52, 36, 255))
    p.frame(0, 0, w, h, EDGE)
    return p


def costume_panel():
    p = Picture(220, 116)
    p.bevel(0, 0, 220, 116, PANEL, EDGE_LIGHT, EDGE)
    p.rect(77, 3, 66, 110, SLOT)
    p.text("COSTUME", TEXT_HOT, 8, 8)
    return p


def quest_tile():
    p = Picture(44, 44)
    p.rect(0, 0, 44, 44, (30, 26, 48, 255))
    p.frame(0, 0, 44, 44, EDGE)
    return p


def orb_glow(frame):
    p = Picture(32, 32)
    alpha = 60 + 20 * (frame if frame < 4 else 7 - frame)
    p.disc(15.5, 15.5, 9 + frame % 4, (120, 200, 255, alpha))
    p.disc(15.5, 15.5, 5, (230, 245, 255, min(255, alpha + 60)))
    return p


def puzzle_board():
    p = Picture(88, 88)
    p.rect(0, 0, 88, 88, (40, 34, 24, 255))
    for i in range(5):
        p.rect(22 * i - (1 if i == 4 else 0), 0, 1, 88, EDGE)
        p.rect(0, 22 * i - (1 if i == 4 else 0), 88, 1, EDGE)
    return p


def scroll_mark(frame):
    p = Picture(22, 22)
    p.disc(10.5, 10.5, 3 + 2 * frame, (255, 220, 90, 200 - 40 * frame))
    return p


def ring():
    p = Picture(32, 32)
    p.disc(15.5, 15.5, 14, (255, 240, 160, 200))
    p.disc(15.5, 15.5, 10, (0, 0, 0, 0))
    return p


def particle(n):
    p = Picture(16, 16)
    p.disc(7.5, 7.5, 3 + n, (255, 200 - 30 * n, 120, 220))
    return p


def pictures():
    out = {
        "dovarada/inven/inven.bmp": panel(),
        "dovarada/inven/coversmall.bmp": cover(22, 22),
        "dovarada/inven/covermiddle.bmp": cover(44, 44),
        "dovarada/inven/coverlarge.bmp": cover(66, 110),
        "dovarada/inven/potionback.bmp": label(77, 25, "", PANEL_DARK),
        "dovarada/inven/costume-ui.bmp": costume_panel(),
        "dovarada/inven/carrow.bmp": button(19, 19, "C", BUTTON_HOT),
        "dovarada/inven/questitem.bmp": button(22, 19, "Q", BUTTON_HOT),
        "dovarada/inven/questitem_.bmp": button(22, 19, "Q", BUTTON),
        "dovarada/inven/questitembox.bmp": quest_tile(),
    }
    for name, text in (("buttona", "SET 1"), ("buttonb", "SET 2"), ("buttonexit", "CLOSE"), ("buttonweight", "WEIGHT"),
                       ("buttonitema", "PAGE 1"), ("buttonitemb", "PAGE 2"), ("costume", "COSTUME"),
                       ("questitem", "QUEST"), ("close", "CLOSE"), ("inven-salet", "SHOP")):
        out["dovarada/inven/infobox/%s.bmp" % name] = label(64, 22, text)
    for frame in range(8):
        out["dovarada/effect/forceorb/p_0%d.tga" % (frame + 1)] = orb_glow(frame)
    out["dovarada/inven/nyear_00.bmp"] = puzzle_board()
    out["dovarada/inven/inven-sale.bmp"] = label(64, 22, "MY SHOP")
    out["dovarada/indishop/indishop_icon.bmp"] = button(32, 32, "S", BUTTON_HOT)
    for frame in range(4):
        out["dovarada/effect/intereffect/uc-0%d.bmp" % (frame + 1)] = scroll_mark(frame)
    out["dovarada/effect/intereffect/uc-hall.tga"] = ring()
    for n in range(5):
        out["dovarada/effect/particle/invenpaticle%d.tga" % n] = particle(n)
    return out


def main():
    write_pictures(image_folder(), pictures())


if __name__ == "__main__":
    main()
