#!/usr/bin/env python3
"""Writes the guide pets' sample pictures under data/image/dovarada/petdata/:

  pet_terry-pose.tga, pet_nepsys-pose.tga,  the four pets' portraits shown beside their lines
  pet_io-pose.tga, pet-mute-pose.tga        (64 x 64): a round sprite in the pet's own colour
  close.tga, close_.tga                     the tutorial page's close button (47 x 12), normal
                                            and under the mouse

Flat shapes and the block font of make_widget_images.py, in the portrait pictures' colours. Run once when the pictures change; the
files are committed.
Usage: tools/make_guide_pet_images.py [data folder]
"""

import os

from make_interface_images import Picture, image_folder, write_pictures
from make_portrait_images import BUTTON, BUTTON_HOT, CLEAR, EDGE, EDGE_LIGHT, PANEL, TEXT

# The portraits: file, body colour (those of the pets' sample sprites: ember, frost, spark, leaf).
PETS = [("pet_terry-pose.tga", (220, 90, 40, 255)), ("pet_nepsys-pose.tga", (90, 160, 230, 255)),
        ("pet_io-pose.tga", (230, 220, 90, 255)), ("pet-mute-pose.tga", (90, 190, 90, 255))]


def portrait(colour):
    p = Picture(64, 64, PANEL)
    p.frame(0, 0, 64, 64, EDGE)
    p.frame(1, 1, 62, 62, EDGE_LIGHT)
    p.disc(31.5, 36, 20, colour)
    for eye in (24, 39):
        p.disc(eye, 31, 4, (250, 250, 250, 255))
        p.disc(eye + 1, 32, 2, (20, 20, 20, 255))
    return p


def close(hot):
    p = Picture(47, 12, CLEAR)
    p.bevel(0, 0, 47, 12, BUTTON_HOT if hot else BUTTON, EDGE_LIGHT, EDGE)
    p.text("CLOSE", TEXT, y=2)
    return p


def pictures():
    out = {name: portrait(colour) for name, colour in PETS}
    out["close.tga"] = close(False)
    out["close_.tga"] = close(True)
    return out


def main():
    write_pictures(os.path.join(image_folder(), "dovarada", "petdata"), pictures())


if __name__ == "__main__":
    main()
