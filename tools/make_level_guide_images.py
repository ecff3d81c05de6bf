#!/usr/bin/env python3
"""Writes the level-up guide's and hint box's sample files:

  image/dovarada/help/help_icon00.tga .. help_icon04.tga, help_icon01_.tga, help_icon02_.tga,
      help_icon01t.tga, help_icon02t.tga, help_glist.tga   the guide's buttons, row marks and
                                                            labels, the hint's blinking icon
  image/dovarada/help/gh-box01.tga .. gh-box09.tga          the hint box's nine tiles
  image/dovarada/help/g_help-on.bmp, g_help-off.bmp         the auto-guide switch (36 x 24)
  image/clanimage/help/autohelp/levelup_content.ini         the pages: text file and picture of
                                                            every guide level (both peoples
                                                            where they differ) and the two
                                                            first-item hints
  image/clanimage/help/autohelp/levelsubj.ini               the list's 28 titles
  image/clanimage/help/autohelp/*.txt, *.tga                the page texts and four 128 x 128
                                                            pictures the pages share

Flat shapes and the block font of make_widget_images.py. Run once when the files change; they
are committed.
Usage: tools/make_level_guide_images.py [data folder]
"""

import os

from make_interface_images import Picture, data_folder, image_folder, write_pictures
from make_portrait_images import BUTTON, BUTTON_HOT, CLEAR, EDGE, EDGE_LIGHT, PANEL, TEXT

GOLD = (240, 200, 90, 255)
DIM = (120, 110, 80, 255)
SKY = (80, 140, 210, 255)
GRASS = (70, 150, 80, 255)

LEVELS = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 17, 20, 22, 25, 30, 39, 40, 50, 55, 60, 65,
          70, 75, 79, 80]

# The pages: section, text key, picture key, text file, picture file, lines.
PAGES = [
    ("CreateCha_Temscron", "Key0", "Guide1", "start_a.txt", "picture_0.tga", [
        "Welcome to the forest.",
        "Click the ground to walk there;",
        "click a monster to attack it.",
        "V opens your bag, S your skills.",
        "Potions on the belt: keys 1 to 3.",
        "Press the guide icon any time",
        "to read these pages again."]),
    ("CreateCha_Moraion", "Key1", "Guide2", "start_b.txt", "picture_1.tga", [
        "Welcome, traveller.",
        "Your skills grow with your level:",
        "open them with S."]),
    ("Level_2", "Key2", "Guide3", "level_2.txt", "picture_2.tga", [
        "Level 2!",
        "Each level gives stat points:",
        "spend them in the status window."]),
    ("Level_15", "Key11", "Guide12", "level_15.txt", "picture_3.tga", [
        "Level 15.",
        "Clans open to you now."]),
    ("Level_1_W", "Key29", "Guide25", "first_weapon.txt", "picture_0.tga", [
        "A new weapon!",
        "Drag it onto the hand slot",
        "of your bag to wield it."]),
    ("Level_1_D", "Key30", "Guide26", "first_item.txt", "picture_1.tga", [
        "A new item!",
        "Open the bag with V to see it."]),
]


# The page table's other rows: section, text key, picture key (levels 2 to 80).
OTHER_PAGES = [
    ("Level_3", "Key3", "Guide4", 3), ("Level_4", "Key4", "Guide5", 4), ("Level_5", "Key5", "Guide6", 5),
    ("Level_6", "Key6", "Guide7", 6), ("Level_7", "Key24", "Guide26", 7), ("Level_8", "Key7", "Guide8", 8),
    ("Level_9", "Key25", "Guide27", 9), ("Level_10_Temscron", "Key8", "Guide9", 10),
    ("Level_10_Moraion", "Key9", "Guide10", 10), ("Level_11", "Key11", "Guide11", 11),
    ("Level_12", "Key10", "Guide11", 12), ("Level_17", "Key12", "Guide13", 17),
    ("Level_20_Temscron", "Key13", "Guide14", 20), ("Level_20_Moraion", "Key24", "Guide15", 20),
    ("Level_22", "Key14", "Guide16", 22), ("Level_25", "Key15", "Guide17", 25), ("Level_30", "Key16", "Guide18", 30),
    ("Level_39", "Key26", "Guide26", 39), ("Level_40", "Key17", "Guide19", 40), ("Level_50", "Key18", "Guide20", 50),
    ("Level_55", "Key19", "Guide21", 55), ("Level_60", "Key20", "Guide22", 60), ("Level_65", "Key21", "Guide23", 65),
    ("Level_70", "Key22", "Guide24", 70), ("Level_75", "Key28", "Guide24", 75), ("Level_79", "Key79", "Guide79", 79),
    ("Level_80", "Key23", "Guide25", 80),
]


def icon(size, fill, mark, lit):
    p = Picture(size, size, CLEAR)
    p.disc((size - 1) / 2, (size - 1) / 2, size / 2 - 1, EDGE_LIGHT if lit else EDGE)
    p.disc((size - 1) / 2, (size - 1) / 2, size / 2 - 3, fill)
    p.text(mark, TEXT, scale=max(1, size // 24))
    return p


def label(text, w=64, h=32):
    p = Picture(w, h, CLEAR)
    p.bevel(0, 4, w, h - 8, PANEL, EDGE_LIGHT, EDGE)
    p.text(text, TEXT)
    return p


def tile(w, h, corner):
    p = Picture(w, h, PANEL)
    if corner:
        p.frame(0, 0, w, h, EDGE)
    return p


def switch(on):
    p = Picture(36, 24, CLEAR)
    p.bevel(0, 0, 36, 24, BUTTON_HOT if on else BUTTON, EDGE_LIGHT, EDGE)
    p.text("ON" if on else "OFF", GOLD if on else DIM)
    return p


def page_picture(index):
    p = Picture(128, 128, SKY)
    p.rect(0, 80, 128, 48, GRASS)
    p.disc(30 + 12 * index, 30, 12, GOLD)
    p.frame(0, 0, 128, 128, EDGE)
    return p


def help_pictures():
    out = {
        "help_icon00.tga": icon(24, BUTTON, "<", False),
        "help_icon01.tga": icon(32, BUTTON_HOT, "?", True),
        "help_icon01_.tga": icon(32, BUTTON, "?", False),
        "help_icon01t.tga": label("HELP"),
        "help_icon02.tga": icon(24, BUTTON_HOT, ">", True),
        "help_icon02_.tga": icon(24, BUTTON, ">", False),
        "help_icon02t.tga": label("GUIDE"),
        "help_icon03.tga": icon(64, GOLD, "!", True),
        "help_icon04.tga": icon(64, DIM, "!", False),
        "help_glist.tga": label("LIST"),
        "g_help-on.bmp": switch(True),
        "g_help-off.bmp": switch(False),
    }
    sizes = {1: (32, 32), 2: (16, 32), 3: (32, 32), 4: (32, 16), 5: (16, 16), 6: (32, 16), 7: (32, 32),
             8: (16, 32), 9: (32, 32)}
    for k, (w, h) in sizes.items():
        out["gh-box%02d.tga" % k] = tile(w, h, k in (1, 3, 7, 9))
    return out


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(text.encode("utf-8"))


def main():
    images = image_folder()
    write_pictures(os.path.join(images, "dovarada", "help"), help_pictures())
    folder = os.path.join(images, "clanimage", "help", "autohelp")
    game_path = "image\\clanImage\\Help\\AutoHelp\\"
    content = []
    pictures = {}
    pages = list(PAGES)
    for section, text_key, picture_key, level in OTHER_PAGES:
        pages.append((section, text_key, picture_key, section.lower() + ".txt", "picture_%d.tga" % (level % 4), [
            "Level %d." % level,
            "Your stat points wait in the status window.",
            "New skills may be trained in town."]))
    for section, text_key, picture_key, text_file, picture_file, lines in pages:
        content += ["[%s]" % section, "%s=%s%s" % (text_key, game_path, text_file),
                    "%s=%s%s" % (picture_key, game_path, picture_file), ""]
        write_text(os.path.join(folder, text_file), "\r\n".join(lines))
    for name in sorted({page[4] for page in pages}):
        pictures[name] = page_picture(len(pictures) % 4)
    write_pictures(folder, pictures)
    write_text(os.path.join(folder, "levelup_content.ini"), "\r\n".join(content))
    titles = []
    for level in LEVELS:
        titles += ["[Level_%d]" % level, "Subj=Level %d" % level, ""]
    write_text(os.path.join(folder, "levelsubj.ini"), "\r\n".join(titles))


if __name__ == "__main__":
    main()
