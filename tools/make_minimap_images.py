#!/usr/bin/env python3
"""Writes the minimap's sample pictures under the data folder:

  image/arrow.tga, image/mapbox.tga, image/party.tga, image/npc.tga   the player arrow, the box
                                                                       frame and the two marks
  field/map/<map>.tga, field/title/<map>t.tga                         a map and a title strip for
                                                                       each sample field's map name

Flat shapes only. Run once when the pictures change; the files are committed.
Usage: tools/make_minimap_images.py [data folder]
"""

from make_interface_images import data_folder, write_pictures
from make_settings_images import FONT, Picture

CLEAR = (0, 0, 0, 0)
# Sample fields' map names, their ground colour and title text.
MAPS = [("village-2", (70, 120, 60), "VILLAGE"), ("fore-1", (40, 90, 40), "FOREST"),
        ("fore-2", (50, 80, 35), "WESTWOOD")]
# The W the settings pictures' font lacks.
FONT["W"] = [17, 17, 17, 21, 21, 27, 17]


def arrow():
    # The minimap turns the picture's right-hand side toward the heading: the point is there, and
    # the shape is slim enough that its way reads at a glance.
    p = Picture(16, 16, CLEAR)
    for x in range(16):
        half = (16 - x) * 5 // 16
        p.rect(x, 8 - half, 1, 2 * half or 1, (250, 230, 80, 255))
    return p


def mark(colour):
    p = Picture(8, 8, CLEAR)
    p.rect(1, 1, 6, 6, colour)
    p.frame(0, 0, 8, 8, (20, 20, 20, 255))
    return p


def frame():
    p = Picture(128, 128, CLEAR)
    p.frame(0, 0, 128, 128, (150, 130, 90, 255))
    p.frame(1, 1, 126, 126, (90, 75, 50, 255))
    return p


def field_map(ground):
    p = Picture(128, 128, ground + (255,))
    dark = tuple(c // 2 for c in ground) + (255,)
    for i in range(0, 128, 16):  # a road grid so the shown part can be told apart
        p.rect(i, 0, 2, 128, dark)
        p.rect(0, i, 128, 2, dark)
    p.rect(56, 56, 16, 16, (160, 140, 100, 255))
    return p


def title(text):
    p = Picture(128, 16, (20, 20, 30, 200))
    p.text(text, (240, 220, 160, 255))
    return p


def pictures():
    out = {"image/arrow.tga": arrow(), "image/mapbox.tga": frame(), "image/party.tga": mark((80, 160, 250, 255)),
           "image/npc.tga": mark((250, 200, 60, 255))}
    for name, ground, text in MAPS:
        out["field/map/%s.tga" % name] = field_map(ground)
        out["field/title/%st.tga" % name] = title(text)
    return out


def main():
    write_pictures(data_folder(), pictures())


if __name__ == "__main__":
    main()
