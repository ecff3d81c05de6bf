#!/usr/bin/env python3
"""Writes the sample pictures of the character status panel, the chat frame and the quest
window under data/image/:

  dovarada/status/...          the panel (800 x 200), the point arrows, the free-points label and
                               the five resistance notes (8-bit BMP; black is see-through)
  dovarada/inter/chat/...      the five tab strips, the three size buttons, the divider and the
                               chat log's back (run-length TGA)
  dovarada/inter/mike.tga      the voice-chat microphone
  dovarada/help/scl_*.tga      the scroll bar and its thumb
  dovarada/items/weapon/...    the ten reward weapons of the level-100 quest
  dovarada/shopall/, inven/    the reward choice's arrows, plain and pressed

Everything is drawn from flat shapes and the block font of make_widget_images.py, at the size
the interface draws it. Run once when the pictures change; the files are committed.
Usage: tools/make_status_images.py [data folder]
"""
from make_interface_images import (BUTTON, BUTTON_DOWN, BUTTON_HOT, EDGE, EDGE_LIGHT, PANEL, PANEL_DARK, SLOT,
                                   TEXT, TEXT_HOT, Picture, button, image_folder, label,
                                   write_pictures)

PANEL_TOP = 400  # the panel's screen top when it is fully up


def status_panel():
    """The panel as it stands at (0, 400): a value cell behind each text box of the layout."""
    p = Picture(800, 200)
    p.bevel(0, 0, 800, 200, PANEL, EDGE_LIGHT, EDGE)
    p.bevel(4, 4, 792, 192, PANEL, EDGE, EDGE_LIGHT)
    cells = [
        ("CLASS", 75, 444, 160, 454), ("NAME", 75, 465, 160, 479), ("LEVEL", 75, 505, 160, 515),
        ("EXP", 75, 545, 160, 555), ("NEXT", 75, 565, 160, 575),
        ("LIFE", 391, 431, 482, 441), ("MANA", 391, 456, 482, 466), ("STAMINA", 391, 481, 482, 491),
        ("STR", 585, 435, 632, 445), ("SPI", 585, 456, 632, 466), ("TAL", 585, 475, 632, 485),
        ("AGI", 585, 495, 632, 505), ("HLT", 585, 515, 632, 525),
        ("ATK", 710, 456, 769, 466), ("DMG", 710, 475, 769, 485), ("DEF", 710, 496, 769, 506),
        ("ABS", 710, 516, 769, 526), ("SPD", 710, 535, 769, 545),
    ]
    for name, left, top, right, bottom in cells:
        y = top - PANEL_TOP - 3
        p.rect(left - 4, y, right - left + 8, bottom - top + 7, SLOT)
        p.frame(left - 5, y - 1, right - left + 10, bottom - top + 9, EDGE)
        # The stat column's names stand left of its point buttons.
        x = 538 if left == 585 else left - 6 - len(name) * 6 if left > 300 else 12
        p.text(name, EDGE_LIGHT, x, y + 2)
    # The resistance cells and their picture spots.
    for left, top, right in ((220, 459, 248), (289, 458, 315), (220, 496, 248), (289, 496, 315), (220, 533, 248)):
        p.rect(left - 3, top - PANEL_TOP - 3, right - left + 6, 16, SLOT)
        p.frame(left - 4, top - PANEL_TOP - 4, right - left + 8, 18, EDGE)
    for left, top, right, bottom in ((185, 445, 216, 475), (185, 482, 216, 512), (185, 519, 216, 550),
                                     (251, 445, 281, 475), (251, 482, 281, 512)):
        p.bevel(left, top - PANEL_TOP, right - left, bottom - top, BUTTON, EDGE_LIGHT, PANEL_DARK)
    # The close button.
    p.bevel(252, 566 - PANEL_TOP, 17, 17, BUTTON, EDGE_LIGHT, PANEL_DARK)
    p.text("X", TEXT_HOT, 258, 571 - PANEL_TOP)
    p.text("STATUS", TEXT_HOT, 360, 12, 2)
    return p


def stat_points():
    """The free points' label; the count is written into its right part (585..632 on screen)."""
    p = Picture(115, 19)
    p.bevel(0, 0, 115, 19, BUTTON, EDGE_LIGHT, EDGE)
    p.text("POINTS", TEXT_HOT, 8, 6)
    p.rect(62, 2, 51, 15, SLOT)
    return p


def tab_strip(selected):
    p = Picture(256, 16)
    p.rect(0, 0, 256, 16, PANEL_DARK)
    for i, name in enumerate(("ALL", "CLAN", "PARTY", "TRADE", "WHISP")):
        fill = BUTTON_HOT if i == selected else BUTTON_DOWN
        p.bevel(i * 40, 0, 40, 16, fill, EDGE_LIGHT, EDGE)
        p.text(name, TEXT_HOT if i == selected else TEXT, i * 40 + (40 - len(name) * 6) // 2, 4)
    return p


def chat_back():
    return Picture(64, 64, (8, 10, 18, 140))


def microphone():
    p = Picture(32, 32)
    p.disc(16, 12, 7, (200, 210, 230, 255))
    p.rect(15, 19, 3, 8, (200, 210, 230, 255))
    p.rect(9, 27, 15, 2, (200, 210, 230, 255))
    return p


def scroll_bar():
    p = Picture(7, 140)
    p.bevel(0, 0, 7, 140, SLOT, EDGE, EDGE_LIGHT)
    return p


def scroll_thumb():
    p = Picture(16, 16)
    p.disc(8, 8, 6, EDGE_LIGHT)
    p.disc(8, 8, 4, BUTTON_HOT)
    return p


def weapon(w, h, mark, blade):
    """A reward weapon's icon: a handle and a head in the weapon's colour, its letter on it."""
    p = Picture(w, h)
    p.rect(w // 2 - 2, h // 3, 4, h - h // 3 - 2, (120, 84, 40, 255))
    p.bevel(2, 2, w - 4, h // 3, blade, EDGE_LIGHT, PANEL_DARK)
    p.text(mark, TEXT_HOT, None, 2 + (h // 3 - 7) // 2)
    return p


def page_arrow(direction, pressed):
    p = Picture(20, 20)
    p.bevel(0, 0, 20, 20, BUTTON_DOWN if pressed else BUTTON, EDGE_LIGHT, PANEL_DARK)
    p.text("<" if direction < 0 else ">", TEXT_HOT if pressed else TEXT)
    return p


def pictures():
    out = {
        "dovarada/status/status.bmp": status_panel(),
        "dovarada/status/changearrow.bmp": button(18, 17, "+", BUTTON),
        "dovarada/status/selectarrow.bmp": button(18, 17, "+", BUTTON_HOT),
        "dovarada/status/selectarrow2.bmp": button(18, 17, "-", BUTTON_HOT),
        "dovarada/status/statuspoint.bmp": stat_points(),
        "dovarada/inter/chat/chattap_n11.bmp": label(45, 16, "SIZE1", BUTTON),
        "dovarada/inter/chat/chattap_n12.bmp": label(45, 16, "SIZE2", BUTTON),
        "dovarada/inter/chat/chattap_n22.bmp": label(45, 16, "SIZE3", BUTTON),
        "dovarada/inter/chat/n_line.bmp": label(287, 3, "", EDGE),
        "dovarada/inter/chat/chatting06.tga": chat_back(),
        "dovarada/inter/mike.tga": microphone(),
        "dovarada/help/scl_bar.tga": scroll_bar(),
        "dovarada/help/scl_icon.tga": scroll_thumb(),
    }
    for name, text in (("bio", "BIONIC"), ("fire", "FIRE"), ("ice", "ICE"), ("poison", "POISON"), ("light", "LIGHT")):
        out["dovarada/status/regiinfo/%sinfo.bmp" % name] = label(70, 27, text)
    for i in range(5):
        out["dovarada/inter/chat/chattap_0%d.bmp" % (i + 1)] = tab_strip(i)
    weapons = [("itwa120", 44, 88, "A", (170, 170, 180, 255)), ("itwc120", 44, 66, "C", (190, 150, 90, 255)),
               ("itwh121", 44, 88, "H", (150, 150, 160, 255)), ("itwp121", 44, 88, "P", (120, 170, 200, 255)),
               ("itws122", 44, 88, "S", (200, 200, 215, 255)), ("itws223", 44, 88, "S", (220, 190, 120, 255)),
               ("itwt121", 22, 88, "T", (160, 200, 140, 255)), ("itwm121", 44, 88, "M", (170, 120, 220, 255)),
               ("itwd121", 44, 88, "D", (200, 90, 90, 255)), ("itwn121", 66, 44, "N", (120, 200, 200, 255))]
    for name, w, h, mark, blade in weapons:
        out["dovarada/items/weapon/%s.bmp" % name] = weapon(w, h, mark, blade)
    out["dovarada/shopall/leftarrow.bmp"] = page_arrow(-1, False)
    out["dovarada/shopall/rightarrow.bmp"] = page_arrow(1, False)
    out["dovarada/inven/leftarrow.bmp"] = page_arrow(-1, True)
    out["dovarada/inven/rightarrow.bmp"] = page_arrow(1, True)
    return out


def main():
    write_pictures(image_folder(), pictures())


if __name__ == "__main__":
    main()
