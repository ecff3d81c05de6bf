#!/usr/bin/env python3
"""Writes the relic collection window's sample pictures under data/image/dovarada/:

  items/relic/<name>.bmp    each relic owned (a coloured emblem), and
  items/relic/<name>_.bmp   locked (the same emblem in grey)
  shopall/reric/*.bmp       the window's background, title, close button and information panel

Drawn from flat shapes and the block font of make_widget_images.py, at the size the window
draws them. Run once when the pictures change; the files are committed.
Usage: tools/make_relic_images.py [data folder]
"""
import os

from make_interface_images import EDGE, EDGE_LIGHT, PANEL, PANEL_DARK, TEXT, Picture, image_folder, write_pictures

# Image name, emblem colour and letter of the eleven relics, in relic order.
RELICS = [("B_Axe", (200, 70, 50), "A"), ("V_Helm", (120, 130, 160), "H"), ("K_Horn", (190, 150, 60), "K"),
          ("M_Mask", (150, 80, 160), "M"), ("F_Mane", (220, 120, 40), "W"), ("DS_Dress", (80, 60, 140), "D"),
          ("T_coats", (60, 140, 170), "T"), ("D_Sword", (60, 60, 70), "S"), ("G_Aircraft", (170, 170, 60), "G"),
          ("Y_Trident", (40, 120, 160), "Y"), ("K_Flame", (230, 60, 90), "F")]


def emblem(colour, letter, owned):
    fill = colour if owned else tuple(sum(colour) // 3 // 2 for _ in range(3))
    p = Picture(33, 77)
    p.bevel(0, 0, 33, 77, PANEL_DARK, EDGE_LIGHT if owned else EDGE, EDGE)
    p.disc(16, 38, 12, fill + (255,))
    p.text(letter, TEXT if owned else (120, 120, 120, 255), scale=2)
    return p


def panel(w, h, title=None):
    p = Picture(w, h)
    p.bevel(0, 0, w, h, PANEL, EDGE_LIGHT, EDGE)
    if title:
        p.text(title, TEXT, scale=2)
    return p


def pictures():
    out = {}
    for name, colour, letter in RELICS:
        out["items/relic/%s.bmp" % name.lower()] = emblem(colour, letter, True)
        out["items/relic/%s_.bmp" % name.lower()] = emblem(colour, letter, False)
    out["shopall/reric/relicmain.bmp"] = panel(330, 341)
    out["shopall/reric/relictitle.bmp"] = panel(132, 33, "RELICS")
    out["shopall/reric/relicclose.bmp"] = panel(132, 33, "CLOSE")
    out["shopall/reric/relicinfo.bmp"] = panel(352, 220)
    return out


def main():
    write_pictures(os.path.join(image_folder(), "dovarada"), pictures())


if __name__ == "__main__":
    main()
