#!/usr/bin/env python3
"""Writes the sample pictures of the boss event's window and its arena gauge under data/image/ (PNG):

  ui/window/text/header.png, header_event.png
                          the window's title plate over its top edge (181 x 32, plain) and the
                          small "EVENT" plate on its middle (47 x 16)
  ui/window/btnclose.png, btnclose_.png
                          the window's close button, at rest and hovered (93 x 23)
  ui/scroll/barbg_v.png, icon_2.png
                          the side panel's scroll track (6 x 300) and its thumb (6 x 24)
  events/grandfury/logoheader.png
                          the event's banner (321 x 120)
  events/grandfury/bar.png
                          the countdown strip under the title (332 x 21); its text is white
  events/grandfury/monbg.png
                          the next boss's panel (157 x 49): the boss's picture at (5, 5), his
                          name and level from x 60
  events/grandfury/babel.png, fury.png
                          the two bosses' pictures (38 x 38)
  events/grandfury/line.png, arrow.png
                          the divider above the links (316 x 1) and the links' bullet (4 x 4)
  events/grandfury/bartime.png
                          the arena's timer strip at the top of the screen (208 x 20)
  misc/gfbar.png, gfbar_.png
                          the arena's boss life gauge (452 x 47) and its fill (407 x 23, drawn
                          cut to the boss's life from 23 right of the gauge's left end)

Everything is drawn from flat shapes and the 5 x 7 block font. Run once when the pictures change;
the files are committed. Usage: tools/make_grand_fury_images.py [data folder]
"""
from make_interface_images import (BUTTON, BUTTON_HOT, CLEAR, EDGE, EDGE_LIGHT, PANEL, PANEL_DARK, SLOT, TEXT_HOT,
                                   Picture, image_folder, write_pictures)

STRIP = (10, 12, 20, 200)
FURY = (200, 60, 40, 255)
FURY_DARK = (110, 26, 20, 255)
BABEL = (90, 120, 200, 255)
BABEL_DARK = (40, 56, 110, 255)


def plate(w, h, label, fill):
    p = Picture(w, h)
    p.bevel(0, 0, w, h, fill, EDGE_LIGHT, EDGE)
    if label:
        p.text(label, TEXT_HOT)
    return p


def title_plate():
    """Plain: the "EVENT" plate sits on its middle."""
    p = plate(181, 32, None, PANEL)
    for x in (20, 156):
        p.disc(x + 2, 15.5, 3, EDGE_LIGHT)
    return p


def banner():
    p = Picture(321, 120)
    p.gradient(0, 0, 321, 120, (70, 24, 20, 255), (20, 10, 12, 255))
    p.frame(0, 0, 321, 120, EDGE)
    p.text("GRAND FURY", (255, 210, 120, 255), None, 40, 3)
    p.rect(40, 72, 241, 1, EDGE_LIGHT)
    return p


def strip(w, h):
    p = Picture(w, h, STRIP)
    p.rect(0, 0, w, 1, EDGE)
    p.rect(0, h - 1, w, 1, EDGE)
    return p


def boss_panel():
    p = Picture(157, 49)
    p.bevel(0, 0, 157, 49, (16, 18, 28, 220), EDGE_LIGHT, EDGE)
    p.rect(4, 4, 40, 40, SLOT)
    return p


def boss(fill, dark, horns):
    """A face: a dark head, pale eyes, and horns for one of the two."""
    p = Picture(38, 38, dark)
    p.disc(18.5, 21, 13, fill)
    p.rect(11, 17, 5, 3, (255, 240, 200, 255))
    p.rect(22, 17, 5, 3, (255, 240, 200, 255))
    p.rect(13, 28, 12, 2, dark)
    if horns:
        for i in range(6):
            p.rect(5 + i, 8 - i, 2, 1, EDGE_LIGHT)
            p.rect(31 - i, 8 - i, 2, 1, EDGE_LIGHT)
    return p


def gauge_frame():
    p = Picture(452, 47)
    p.bevel(0, 0, 452, 47, (20, 14, 16, 230), EDGE_LIGHT, EDGE)
    p.rect(21, 10, 411, 27, SLOT)
    p.frame(21, 10, 411, 27, EDGE)
    p.disc(11, 23, 7, FURY)
    p.disc(440, 23, 7, FURY)
    return p


def gauge_fill():
    p = Picture(407, 23)
    p.gradient(0, 0, 407, 23, (236, 90, 60, 255), (130, 24, 20, 255))
    p.rect(0, 1, 407, 1, (255, 170, 140, 255))
    return p


def pictures():
    thumb = Picture(6, 24)
    thumb.bevel(0, 0, 6, 24, EDGE, EDGE_LIGHT, PANEL_DARK)
    bullet = Picture(4, 4, EDGE_LIGHT)
    bullet.put(0, 0, CLEAR)
    bullet.put(3, 0, CLEAR)
    bullet.put(0, 3, CLEAR)
    bullet.put(3, 3, CLEAR)
    track = Picture(6, 300, SLOT)
    track.rect(2, 0, 2, 300, PANEL)
    events = "events/grandfury/"
    return {
        "ui/window/text/header.png": title_plate(),
        "ui/window/text/header_event.png": plate(47, 16, "EVENT", FURY_DARK),
        "ui/window/btnclose.png": plate(93, 23, "CLOSE", BUTTON),
        "ui/window/btnclose_.png": plate(93, 23, "CLOSE", BUTTON_HOT),
        "ui/scroll/barbg_v.png": track,
        "ui/scroll/icon_2.png": thumb,
        events + "logoheader.png": banner(),
        events + "bar.png": strip(332, 21),
        events + "monbg.png": boss_panel(),
        events + "babel.png": boss(BABEL, BABEL_DARK, False),
        events + "fury.png": boss(FURY, FURY_DARK, True),
        events + "line.png": Picture(316, 1, EDGE),
        events + "arrow.png": bullet,
        events + "bartime.png": strip(208, 20),
        "misc/gfbar.png": gauge_frame(),
        "misc/gfbar_.png": gauge_fill(),
    }


def main():
    write_pictures(image_folder(), pictures())


if __name__ == "__main__":
    main()
