#!/usr/bin/env python3
"""Writes the sample pictures of the socket, rune-stone and rune compound windows under
data/image/dovarada/shopall/:

  soket/smain.bmp, runestone/rmain.bmp   the two modes' main pictures (320 x 208): the main slot,
                                         the five stone slots, the tool slot and the close button
  soket/stitle.bmp, runestone/rtitle.bmp the two modes' titles (111 x 32)
  runestone/rbutton.bmp                  the start button (26 x 26)
  compound/commain.bmp                   the compound window's main picture (320 x 208): the two
                                         rune slots, the additive, the special item and the close
                                         button
  compound/comtitle.bmp                  its title (111 x 32)
  compound/combutton.bmp                 its compound button (26 x 26)

Drawn from flat shapes and the block font of make_interface_images.py. Run once when the pictures
change; the files are committed.
Usage: tools/make_socket_images.py [data folder]
"""
from make_interface_images import (BUTTON, BUTTON_HOT, EDGE, EDGE_LIGHT, PANEL, PANEL_DARK, SLOT, TEXT_HOT,
                                   Picture, button, image_folder, label, write_pictures)

# The close box in the main picture's own pixels: the windows take a click on it at (286, 179..180)
# of the picture, 19 pixels square, and draw their lit close image there only while it is hovered.
CLOSE = (286, 179, 20, 21)


def main_picture(slots, name):
    p = Picture(320, 208)
    p.bevel(0, 0, 320, 208, PANEL, EDGE_LIGHT, EDGE)
    for x, y, w, h in slots:
        p.rect(x, y, w, h, SLOT)
        p.frame(x, y, w, h, EDGE)
    p.text(name, EDGE_LIGHT, 8, 192)
    x, y, w, h = CLOSE
    p.bevel(x, y, w, h, BUTTON, EDGE_LIGHT, PANEL_DARK)
    p.text("X", TEXT_HOT, x + (w - 5) // 2, y + (h - 7) // 2)
    return p


# Slots in the main picture's own pixels.
SOCKET_SLOTS = [(20, 40, 66, 88)] + [(180 + 21 * (i % 3), 60 + 23 * (i // 3), 21, 22) for i in range(5)] + \
    [(120, 134, 22, 22)]
COMPOUND_SLOTS = [(40, 58, 66, 44), (40, 97, 66, 44), (224, 89, 44, 44), (142, 133, 44, 44)]


def pictures():
    out = {
        "soket/smain.bmp": main_picture(SOCKET_SLOTS, "SOCKET"),
        "runestone/rmain.bmp": main_picture(SOCKET_SLOTS, "RUNE STONE"),
        "soket/stitle.bmp": label(111, 32, "SOCKET"),
        "runestone/rtitle.bmp": label(111, 32, "RUNE"),
        "runestone/rbutton.bmp": button(26, 26, "GO", BUTTON_HOT),
        "compound/commain.bmp": main_picture(COMPOUND_SLOTS, "COMPOUND"),
        "compound/comtitle.bmp": label(111, 32, "COMPOUND", PANEL_DARK),
        "compound/combutton.bmp": button(26, 26, "GO", BUTTON_HOT),
    }
    return {"dovarada/shopall/" + name: picture for name, picture in out.items()}


def main():
    write_pictures(image_folder(), pictures())


if __name__ == "__main__":
    main()
