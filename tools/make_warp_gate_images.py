#!/usr/bin/env python3
"""Writes the warp-gate window's sample pictures under data/image/:

  dovarada/help/wg_map.tga            the 256 x 256 map of the valley the gates lead to
  dovarada/help/wg_icon.tga           the 16 x 16 marker of a destination
  dovarada/help/wg_slt.tga            the ring that grows from a hovered marker
  clanimage/chipbutton/msbox.bmp      the close button's frame (48 x 23)
  clanimage/messagebox/c.bmp, c1.bmp  the close button, plain and hovered (32 x 16)

Flat shapes only. Run once when the pictures change; the files are committed.
Usage: tools/make_warp_gate_images.py [data folder]
"""
import make_interface_images as ui

GRASS = (70, 112, 60, 255)
HILL = (104, 132, 74, 255)
WATER = (52, 92, 150, 255)
SAND = (176, 152, 96, 255)
ROAD = (150, 122, 80, 255)
CLEAR = (0, 0, 0, 0)
GOLD = (240, 200, 80, 255)
RED = (200, 60, 50, 255)


def valley_map():
    p = ui.Picture(256, 256, GRASS)
    p.frame(0, 0, 256, 256, ui.EDGE)
    p.frame(1, 1, 254, 254, ui.EDGE_LIGHT)
    p.disc(60, 40, 30, HILL)
    p.disc(170, 90, 26, HILL)
    p.rect(120, 120, 70, 50, SAND)
    p.rect(0, 232, 256, 24, WATER)
    p.disc(148, 232, 18, SAND)
    for x0, y0, x1, y1 in ((104, 207, 72, 29), (104, 207, 175, 173), (96, 124, 166, 145), (96, 92, 163, 73)):
        steps = max(abs(x1 - x0), abs(y1 - y0))
        for i in range(steps + 1):
            p.rect(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps, 3, 3, ROAD)
    p.text("VALLEY GATES", ui.TEXT, y=8)
    return p


def marker():
    p = ui.Picture(16, 16, CLEAR)
    p.disc(7.5, 7.5, 7, ui.EDGE)
    p.disc(7.5, 7.5, 5, GOLD)
    p.disc(7.5, 7.5, 2, RED)
    return p


def ring():
    p = ui.Picture(16, 16, CLEAR)
    p.disc(7.5, 7.5, 7.5, GOLD)
    p.disc(7.5, 7.5, 5.5, CLEAR)
    return p


def close_button(hot):
    return ui.button(32, 16, "X", ui.BUTTON_HOT if hot else ui.BUTTON)


def pictures():
    return {
        "dovarada/help/wg_map.tga": valley_map(),
        "dovarada/help/wg_icon.tga": marker(),
        "dovarada/help/wg_slt.tga": ring(),
        "clanimage/chipbutton/msbox.bmp": ui.label(48, 23, ""),
        "clanimage/messagebox/c.bmp": close_button(False),
        "clanimage/messagebox/c1.bmp": close_button(True),
    }


def main():
    ui.write_pictures(ui.image_folder(), pictures())


if __name__ == "__main__":
    main()
