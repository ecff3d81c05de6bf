#!/usr/bin/env python3
"""Writes the level-up guide's and hint box's sample files:

  image/dovarada/help/help_icon00.tga .. help_icon04.tga, help_icon01_.tga, help_icon02_.tga,
      help_icon01t.tga, help_icon02t.tga, help_glist.tga   the guide's buttons, row marks and
                                                            labels, the hint's blinking icon
  image/dovarada/help/gh-box01.tga .. gh-box09.tga          the hint box's nine tiles
  image/dovarada/help/g_help-on.bmp, g_help-off.bmp         the auto-guide switch (36 x 24)
  image/clanimage/help/autohelp/levelup_content.ini         the pages: text file and picture of
                                                            levels 1 (both peoples), 2 and 15
                                                            and the two first-item hints
  image/clanimage/help/autohelp/levelsubj.ini               the list's 28 titles
  image/clanimage/help/autohelp/*.txt, *.tga                the page texts and 128 x 128 pictures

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
    ("CreateCha_Temscron", "Key0", "Guide1", "start_a.txt", "start_a.tga", [
        "Welcome to the forest.",
        "Click the ground to walk there;",
        "click a monster to attack it.",
        "V opens your bag, S your skills.",
        "Potions on the belt: keys 1 to 3.",
        "Press the guide icon any time",
        "to read these pages again."]),
    ("CreateCha_Moraion", "Key1", "Guide2", "start_b.txt", "start_b.tga", [
        "Welcome, traveller.",
        "Your skills grow with your level:",
        "open them with S."]),
    ("Level_2", "Key2", "Guide3", "level_2.txt", "level_2.tga", [
        "Level 2!",
        "Each level gives stat points:",
        "spend them in the status window."]),
    ("Level_15", "Key11", "Guide12", "level_15.txt", "level_15.tga", [
        "Level 15.",
        "Clans open to you now."]),
    ("Level_1_W", "Key29", "Guide25", "first_weapon.txt", "first_weapon.tga", [
        "A new weapon!",
        "Drag it onto the hand slot",
        "of your bag to wield it."]),
    ("Level_1_D", "Key30", "Guide26", "first_item.txt", "first_item.tga", [
        "A new item!",
        "Open the bag with V to see it."]),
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
    for i, (section, text_key, picture_key, text_file, picture_file, lines) in enumerate(PAGES):
        content += ["[%s]" % section, "%s=%s%s" % (text_key, game_path, text_file),
                    "%s=%s%s" % (picture_key, game_path, picture_file), ""]
        write_text(os.path.join(folder, text_file), "\r\n".join(lines))
        pictures[picture_file] = page_picture(i)
    write_pictures(folder, pictures)
    write_text(os.path.join(folder, "levelup_content.ini"), "\r\n".join(content))
    titles = []
    for level in LEVELS:
        titles += ["[Level_%d]" % level, "Subj=Level %d" % level, ""]
    write_text(os.path.join(folder, "levelsubj.ini"), "\r\n".join(titles))


if __name__ == "__main__":
    main()
