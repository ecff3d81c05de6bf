#!/usr/bin/env python3
"""Writes the target portrait's sample pictures under data/image/:

  cw.tga, cw-1.tga                        the portrait's box and the bar under it that holds the
                                          buttons of a reached player (run-length TGA)
  m_nm.tga, m_mt.tga, m_un.tga, m_d.tga,  the monster-kind icons (16 x 16): plain, mutant,
  m_mc.tga                                undead, demon, mechanic
  party/icon-c5_.bmp .. icon_clan.bmp     the four portrait buttons, normal ("_") and lit
  party/buttoninfo-c5.bmp .. -c10.bmp     their labels (70 x 28)

Flat shapes and the block font of make_widget_images.py (8-bit BMP; black is see-through).
Run once when the pictures change; the files are committed.
Usage: tools/make_portrait_images.py [data folder]
"""
import os
import sys

from make_interface_images import Picture

CLEAR = (0, 0, 0, 0)
PANEL = (26, 30, 44, 255)
EDGE = (150, 124, 70, 255)
EDGE_LIGHT = (214, 186, 112, 255)
TEXT = (236, 226, 190, 255)
BUTTON = (58, 70, 98, 255)
BUTTON_HOT = (92, 112, 156, 255)

# Kind icons: file, letter, colour.
KINDS = [("m_nm", "N", (170, 170, 170, 255)), ("m_mt", "M", (120, 200, 90, 255)),
         ("m_un", "U", (150, 140, 220, 255)), ("m_d", "D", (220, 80, 70, 255)), ("m_mc", "C", (220, 180, 80, 255))]
# Buttons: icon name, label file, letter, label text (trade, party, whisper, clan).
BUTTONS = [("icon-c5", "buttoninfo-c5", "T", "TRADE"), ("icon-c1", "buttoninfo-c1", "P", "PARTY"),
           ("icon-c2", "buttoninfo-c0", "W", "WHISPER"), ("icon_clan", "buttoninfo-c10", "C", "CLAN")]


def box():
    p = Picture(64, 64, PANEL)
    p.frame(0, 0, 64, 64, EDGE)
    p.frame(1, 1, 62, 62, EDGE_LIGHT)
    return p


def bar():
    p = Picture(128, 64, CLEAR)
    p.bevel(0, 0, 128, 28, PANEL, EDGE_LIGHT, EDGE)
    return p


def kind_icon(letter, colour):
    p = Picture(16, 16, CLEAR)
    p.disc(7.5, 7.5, 7, colour)
    p.text(letter, (20, 20, 20, 255))
    return p


def button(letter, hot):
    p = Picture(20, 20, CLEAR)
    p.bevel(0, 0, 20, 20, BUTTON_HOT if hot else BUTTON, EDGE_LIGHT, EDGE)
    p.text(letter, TEXT)
    return p


def label(text):
    p = Picture(70, 28, CLEAR)
    p.bevel(0, 0, 70, 20, PANEL, EDGE_LIGHT, EDGE)
    p.text(text, TEXT, y=6)
    return p


def pictures():
    out = {"image/cw.tga": box().tga(), "image/cw-1.tga": bar().tga()}
    for name, letter, colour in KINDS:
        out["image/%s.tga" % name] = kind_icon(letter, colour).tga()
    for icon, info, letter, text in BUTTONS:
        out["image/party/%s_.bmp" % icon] = button(letter, False).bmp()
        out["image/party/%s.bmp" % icon] = button(letter, True).bmp()
        out["image/party/%s.bmp" % info] = label(text).bmp()
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    for name, data in pictures().items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
