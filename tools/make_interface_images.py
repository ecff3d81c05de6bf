#!/usr/bin/env python3
"""Writes the older in-game interface's sample pictures under data/image/:

  dovarada/inter/...           the main bar: its two panel pictures and the system menu
                               (run-length TGA), its gauges, buttons, labels, menus and the
                               wide-screen strip (8-bit BMP; black is see-through), the chat
                               box pictures, the defence, block and evade pop-ups and the nine
                               tooltip tiles
  dovarada/skill/p-skill*.bmp  the two skill gauges of the bar
  dovarada/cursor/*.tga        the eight mouse pointers
  zezovuro/fontimage.tga       the bitmap number font's glyph page, and
  zezovuro/fontimagepos.txt    its glyph rectangles, from which the build writes
                               fontimagepos.dat (tools/make_font_image.cpp)

Everything is drawn from flat shapes and the 5 x 7 block font of make_widget_images.py, at the
size the interface draws it. Run once when the pictures change; the files are committed.
Usage: tools/make_interface_images.py [data folder]
"""
import os
import struct
import sys

import make_settings_images as settings_images
from make_widget_images import GLYPHS

CLEAR = (0, 0, 0, 0)
PANEL = (34, 40, 58, 255)
PANEL_DARK = (18, 22, 34, 255)
EDGE = (150, 124, 70, 255)
EDGE_LIGHT = (214, 186, 112, 255)
SLOT = (8, 10, 16, 255)
TEXT = (236, 226, 190, 255)
TEXT_HOT = (255, 246, 200, 255)
BUTTON = (58, 70, 98, 255)
BUTTON_HOT = (92, 112, 156, 255)
BUTTON_DOWN = (40, 48, 70, 255)


class Picture(settings_images.Picture):
    """The settings pictures' canvas (fill, frames, run-length TGA) with a few more shapes, the
    larger block font and 8-bit BMP output."""

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = c

    def bevel(self, x, y, w, h, fill, light, dark):
        self.rect(x, y, w, h, fill)
        self.rect(x, y, w, 1, light)
        self.rect(x, y, 1, h, light)
        self.rect(x, y + h - 1, w, 1, dark)
        self.rect(x + w - 1, y, 1, h, dark)

    def gradient(self, x, y, w, h, top, bottom):
        for yy in range(h):
            t = yy / max(1, h - 1)
            c = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(4))
            self.rect(x, y + yy, w, 1, c)

    def disc(self, cx, cy, r, c):
        for yy in range(int(cy - r) - 1, int(cy + r) + 2):
            for xx in range(int(cx - r) - 1, int(cx + r) + 2):
                if (xx - cx) ** 2 + (yy - cy) ** 2 <= r * r:
                    self.put(xx, yy, c)

    def text(self, label, c, x=None, y=None, scale=1):
        """The label at (x, y), centred where a coordinate is not given."""
        width = (len(label) * 6 - 1) * scale
        x0 = (self.w - width) // 2 if x is None else x
        y0 = (self.h - 7 * scale) // 2 if y is None else y
        for i, ch in enumerate(label):
            rows = GLYPHS.get(ch)
            if rows is None:
                continue
            for r, row in enumerate(rows):
                for b, bit in enumerate(row):
                    if bit == "#":
                        self.rect(x0 + (i * 6 + b) * scale, y0 + r * scale, scale, scale, c)

    def bmp(self):
        """An 8-bit palette BMP; a clear pixel becomes black, which the game takes as see-through."""
        palette, index = [], {}
        data = bytearray()
        row = (self.w + 3) & ~3
        for y in range(self.h - 1, -1, -1):  # stored bottom-up
            line = bytearray()
            for r, g, b, a in self.px[y * self.w:(y + 1) * self.w]:
                key = (0, 0, 0) if a == 0 else (r, g, b)
                if key not in index:
                    index[key] = len(palette)
                    palette.append(key)
                line.append(index[key])
            data += line + bytes(row - len(line))
        if len(palette) > 256:
            raise ValueError("more than 256 colours")
        pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette) + bytes(4 * (256 - len(palette)))
        offset = 14 + 40 + len(pal)
        header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 8, 0, len(data), 2835, 2835, 256, 0)
        return header + info + pal + bytes(data)


def label(w, h, text, fill=PANEL_DARK, colour=TEXT):
    p = Picture(w, h)
    p.bevel(0, 0, w, h, fill, EDGE_LIGHT, EDGE)
    p.text(text, colour)
    return p


def button(w, h, text, fill):
    p = Picture(w, h)
    p.bevel(0, 0, w, h, fill, EDGE_LIGHT, PANEL_DARK)
    p.text(text, TEXT_HOT)
    return p


def gauge(w, h, top, bottom):
    p = Picture(w, h)
    p.gradient(0, 0, w, h, top, bottom)
    p.rect(0, 0, 1, h, tuple(min(255, c + 40) for c in top[:3]) + (255,))
    return p


# The potion belt's three places (495..573, 565..591 on the screen) are drawn by the inventory
# before the bar: both panels leave them clear so the belt shows through.
BELT = (495, 565, 573, 591)
# The experience number is written at (511, 552), its digits on rows 554..563: the box round it
# lies between the inventory's buttons above (their last row is 551) and the belt below.
XP_BOX = (499, 552, 569, 565)  # left, top, right, bottom (exclusive) on the screen


def clear_belt(p, left, top):
    """The belt's places cleared in a panel drawn at (left, top)."""
    p.rect(BELT[0] - left, BELT[1] - top, BELT[2] - BELT[0], BELT[3] - BELT[1], CLEAR)


def xp_box(p, left, top):
    """The part of the experience box that falls in a panel drawn at (left, top)."""
    x0, y0, x1, y1 = XP_BOX[0] - left, XP_BOX[1] - top, XP_BOX[2] - left, XP_BOX[3] - top
    p.rect(x0, y0, x1 - x0, y1 - y0, SLOT)
    p.frame(x0, y0, x1 - x0, y1 - y0, EDGE)


def menu1():
    """The left panel (256 x 128 at (288, 472)): gauge slots, the experience box, the day strip.
    The bar is drawn over the status, inventory and skill panels, which keep their own fields
    around it: the panel covers only what its gauges need (x 316 to 500 from y 496, the stamina
    slot's wing from x 298 at y 514, the experience box and its label from x 499 at y 544) and is
    clear above and beside that, and over the belt."""
    p = Picture(256, 128)
    p.bevel(10, 42, 22, 86, PANEL, EDGE_LIGHT, EDGE)      # the stamina gauge's wing
    p.bevel(28, 24, 184, 104, PANEL, EDGE_LIGHT, EDGE)    # the life, skill and mana gauges
    p.rect(29, 43, 2, 84, PANEL)                          # the wing runs into the panel
    slots = [(14, 50, 10, 78), (30, 27, 18, 96), (49, 69, 18, 43), (157, 69, 18, 43), (176, 27, 18, 96),
             (196, 35, 8, 88)]
    for x, y, w, h in slots:
        p.rect(x, y, w, h, SLOT)
        p.frame(x - 1, y - 1, w + 2, h + 2, EDGE)
    # The experience box runs on into the right panel: the number written in it is wider than
    # this panel leaves.
    xp_box(p, 288, 472)
    p.text("XP", EDGE_LIGHT, 216, 72)
    p.rect(72, 116, 70, 9, SLOT)
    p.frame(71, 115, 72, 11, EDGE)
    clear_belt(p, 288, 472)
    return p


def menu2():
    """The right panel (256 x 64 at (544, 536)): the three small buttons and the six menu buttons,
    from y 556 (the status panel's last fields end above it); the end of the experience box;
    clear over the belt."""
    p = Picture(256, 64)
    p.bevel(0, 20, 256, 44, PANEL, EDGE_LIGHT, EDGE)
    xp_box(p, 544, 536)
    icons = ["R", "C", "M"]
    for i, t in enumerate(icons):
        x = 31 + 24 * i
        p.bevel(x, 29, 24, 25, BUTTON_DOWN, EDGE, PANEL_DARK)
        p.text(t, TEXT, x + 10, 38)
    for i, t in enumerate(["S", "I", "K", "P", "Q", "X"]):
        x = 104 + 25 * i
        p.bevel(x, 24, 24, 26, BUTTON, EDGE_LIGHT, PANEL_DARK)
        p.text(t, TEXT, x + 10, 34)
    clear_belt(p, 544, 536)
    return p


def exit_menu():
    """The system menu (128 x 95 at (698, 473)): settings, options and exit, 31 pixels apart."""
    p = Picture(128, 95)
    p.bevel(0, 0, 98, 83, PANEL, EDGE_LIGHT, EDGE)
    for y, t in ((0, "SETTINGS"), (31, "OPTIONS"), (62, "EXIT")):
        p.text(t, TEXT, 49 - (len(t) * 6 - 1) // 2, y + 6)
    return p


def cursor(mark):
    p = Picture(32, 32)
    outline = (20, 16, 10, 255)
    body = (246, 236, 200, 255)
    # An arrow pointing up and left: a dark triangle with a light one inside it.
    for y in range(20):
        for x in range(int(y * 0.62) + 1):
            p.put(x + 1, y + 1, outline)
    for y in range(2, 18):
        for x in range(1, int(y * 0.62)):
            p.put(x + 1, y + 1, body)
    if mark:
        colour, t = mark
        p.disc(22, 22, 8, colour)
        p.text(t, TEXT_HOT, 20, 19)
    return p


def tooltip_tile(i):
    p = Picture(16, 16, (16, 20, 32, 220))
    row, col = divmod(i, 3)
    if row == 0:
        p.rect(0, 0, 16, 1, EDGE_LIGHT)
    if row == 2:
        p.rect(0, 15, 16, 1, EDGE)
    if col == 0:
        p.rect(0, 0, 1, 16, EDGE_LIGHT)
    if col == 2:
        p.rect(15, 0, 1, 16, EDGE)
    return p


def popup(text, colour):
    p = Picture(128, 64)
    p.text(text, colour, None, None, 3)
    return p


def day_icon(colour):
    p = Picture(13, 13)
    p.disc(6, 6, 5.5, colour)
    return p


def restart_main():
    # The buttons are drawn unlit on the panel, labelled: the game draws a button's picture only
    # under the pointer, and a player must see the three choices before he points at one. The
    # trainer's menu, on the same panel, covers the first two with its own.
    p = Picture(188, 128)
    p.bevel(0, 0, 188, 128, PANEL, EDGE_LIGHT, EDGE)
    for x, text in ((21, "HERE"), (72, "TOWN"), (123, "EXIT")):
        p.rect(x - 1, 21, 46, 46, SLOT)
        p.bevel(x, 22, 44, 44, BUTTON, EDGE_LIGHT, PANEL_DARK)
        p.text(text, TEXT, x + (44 - (len(text) * 6 - 1)) // 2, 22 + (44 - 7) // 2)
    return p


def icon(text, fill):
    p = Picture(44, 44)
    p.bevel(0, 0, 44, 44, fill, EDGE_LIGHT, PANEL_DARK)
    p.text(text, TEXT_HOT)
    return p


def wide(w):
    p = Picture(w, 64)
    p.bevel(0, 14, w, 50, PANEL, EDGE_LIGHT, EDGE)
    return p


def pictures():
    red = ((250, 80, 70, 255), (120, 10, 12, 255))
    blue = ((90, 140, 255, 255), (14, 30, 120, 255))
    green = ((140, 240, 90, 255), (30, 110, 20, 255))
    gold = ((255, 240, 150, 255), (170, 120, 30, 255))
    out = {
        "dovarada/inter/menu-1.tga": menu1(),
        "dovarada/inter/menu-2.tga": menu2(),
        "dovarada/inter/exitmenu.tga": exit_menu(),
        "dovarada/inter/clock.tga": day_icon((230, 230, 230, 255)),
        "dovarada/inter/compass.tga": day_icon((200, 180, 120, 255)),
        "dovarada/inter/shadowlife.tga": gauge(16, 94, (60, 20, 20, 255), (30, 8, 8, 255)),
        "dovarada/inter/shadowmana.tga": gauge(16, 94, (20, 30, 60, 255), (8, 12, 30, 255)),
        "dovarada/inter/shadowstamina.tga": gauge(8, 76, (20, 50, 20, 255), (8, 24, 8, 255)),
        "dovarada/inter/defense.tga": popup("DEF", (120, 200, 255, 255)),
        "dovarada/inter/block.tga": popup("BLOCK", (255, 220, 120, 255)),
        "dovarada/inter/evade.tga": popup("EVADE", (160, 255, 160, 255)),
        "dovarada/inter/bar_life.bmp": gauge(16, 94, *red),
        "dovarada/inter/bar_mana.bmp": gauge(16, 94, *blue),
        "dovarada/inter/bar_stamina.bmp": gauge(8, 76, *green),
        "dovarada/inter/singage/bar_exp.bmp": gauge(6, 86, *gold),
        "dovarada/inter/singage/bar_time.bmp": gauge(50, 5, (255, 220, 120, 255), (200, 150, 60, 255)),
        "dovarada/inter/singage/bar_anger.bmp": gauge(16, 41, (255, 120, 40, 255), (140, 40, 10, 255)),
        "dovarada/inter/singage/button_anger.bmp": icon("!", BUTTON),
        "dovarada/inter/bar_lifespot.bmp": gauge(16, 4, (255, 200, 200, 255), (250, 80, 70, 255)),
        "dovarada/inter/bar_staminaspot.bmp": gauge(8, 4, (210, 255, 200, 255), (140, 240, 90, 255)),
        "dovarada/inter/bar_manaspot.bmp": gauge(16, 4, (200, 220, 255, 255), (90, 140, 255, 255)),
        "dovarada/inter/option.bmp": label(96, 19, "OPTIONS", BUTTON_HOT, TEXT_HOT),
        "dovarada/inter/settings.bmp": label(96, 19, "SETTINGS", BUTTON_HOT, TEXT_HOT),
        "dovarada/inter/exit.bmp": label(96, 19, "EXIT", BUTTON_HOT, TEXT_HOT),
        "dovarada/inter/button/walk.bmp": button(24, 25, "W", BUTTON_HOT),
        "dovarada/inter/button/maponimage.bmp": button(24, 25, "M", BUTTON_HOT),
        "dovarada/inter/button/autocameraimage.bmp": button(24, 25, "A", BUTTON_HOT),
        "dovarada/inter/button/pixcameraimage.bmp": button(24, 25, "F", BUTTON_HOT),
        "dovarada/inter/chat/chatdownbutton.bmp": button(22, 19, "V", BUTTON),
        "dovarada/inter/flash/sun.bmp": day_icon((255, 210, 80, 255)),
        "dovarada/inter/flash/moon.bmp": day_icon((200, 210, 255, 255)),
        "dovarada/skill/p-skill.bmp": gauge(16, 41, (255, 170, 60, 255), (150, 60, 10, 255)),
        "dovarada/skill/p-skill2.bmp": gauge(16, 41, (200, 120, 255, 255), (80, 30, 150, 255)),
        "dovarada/inter/restart/restartmain.bmp": restart_main(),
        "dovarada/inter/restart/restart_field.bmp": icon("HERE", BUTTON_HOT),
        "dovarada/inter/restart/restart_town.bmp": icon("TOWN", BUTTON_HOT),
        "dovarada/inter/restart/restart_exit.bmp": icon("EXIT", BUTTON_HOT),
        "dovarada/inter/skillicon/g_select_skill.bmp": icon("SKL", BUTTON_DOWN),
        "dovarada/inter/skillicon/select_skill.bmp": icon("SKL", BUTTON_HOT),
        "dovarada/inter/skillicon/g_select_changejob.bmp": icon("JOB", BUTTON_DOWN),
        "dovarada/inter/skillicon/select_changejob.bmp": icon("JOB", BUTTON_HOT),
        "dovarada/inter/inter_01.bmp": wide(66),
        "dovarada/inter/inter_02.bmp": wide(64),
        "dovarada/inter/inter_03.bmp": wide(40),
    }
    names = [("bstatus", "S", "statusinfo", "STATUS"), ("binventory", "I", "inveninfo", "BAG"),
             ("bskill", "K", "skillinfo", "SKILLS"), ("bparty", "P", "partyinfo", "PARTY"),
             ("bquest", "Q", "questinfo", "QUESTS"), ("bsystem", "X", "systeminfo", "SYSTEM")]
    for name, letter, info, text in names:
        out["dovarada/inter/%s.bmp" % name] = button(25, 27, letter, BUTTON_HOT)
        out["dovarada/inter/%s-1.bmp" % name] = button(25, 27, letter, BUTTON_DOWN)
        out["dovarada/inter/buttoninfo/%s.bmp" % info] = label(77, 27, text)
    for name, text in (("run", "RUN"), ("walk", "WALK"), ("camera_hand", "FREE CAM"), ("camera_fix", "FIXED CAM"),
                       ("camera_auto", "AUTO CAM"), ("mapon", "MAP ON"), ("mapoff", "MAP OFF")):
        out["dovarada/inter/buttoninfo/%s.bmp" % name] = label(77, 27, text)
    for name in ("chatdefault", "chatsmall", "chatdoc"):
        for half in (1, 2):
            out["dovarada/inter/chat/%s-%d.tga" % (name, half)] = Picture(64, 32, (10, 12, 20, 150))
    for i in range(9):
        out["dovarada/inter/tooltip/tip%d.tga" % (i + 1)] = tooltip_tile(i)
    marks = {"defaultcursor": None, "sellcursor": ((200, 60, 40, 255), "S"),
             "buycursor": ((40, 150, 60, 255), "+"), "repaircursor": ((70, 90, 180, 255), "R"),
             "attack_cursor": ((220, 40, 40, 255), "!"), "getitem_cursor1": ((180, 150, 40, 255), "*"),
             "getitem_cursor2": ((220, 190, 60, 255), "*"), "talk_cursor": ((60, 140, 200, 255), "?")}
    for name, mark in marks.items():
        out["dovarada/cursor/%s.tga" % name] = cursor(mark)
    return out


# The number font: 5 x 7 glyphs drawn at three times their size in 18 x 26 cells of a 256 x 128
# page, 14 cells a row.
FONT_CHARS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ:/-.%+!?"
CELL_W, CELL_H, PAGE_W, PAGE_H = 18, 26, 256, 128


def number_font():
    page = Picture(PAGE_W, PAGE_H)
    lines = ["# The number font's glyph rectangles: kind (glyph or digit), character code or digit,",
             "# advance at scale 1, then left, top, right, bottom texture coordinates."]
    for i, ch in enumerate(FONT_CHARS):
        cx, cy = (i % 14) * CELL_W, (i // 14) * CELL_H
        shadow, face = (30, 20, 10, 255), (255, 236, 160, 255)
        for r, row in enumerate(GLYPHS[ch]):
            for b, bit in enumerate(row):
                if bit == "#":
                    page.rect(cx + 2 + b * 3 + 1, cy + 2 + r * 3 + 1, 3, 3, shadow)
        for r, row in enumerate(GLYPHS[ch]):
            for b, bit in enumerate(row):
                if bit == "#":
                    page.rect(cx + 2 + b * 3, cy + 2 + r * 3, 3, 3, face)
        u0, v0 = cx / PAGE_W, cy / PAGE_H
        u1, v1 = (cx + CELL_W) / PAGE_W, (cy + CELL_H) / PAGE_H
        coords = "%d %.6f %.6f %.6f %.6f" % (CELL_W, u0, v0, u1, v1)
        lines.append("glyph %d %s" % (ord(ch), coords))
        if ch.isdigit():
            lines.append("digit %s %s" % (ch, coords))
    return page, lines


def data_folder():
    """data/, or the data folder named on the command line."""
    return sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")


def image_folder():
    """data/image, or the image folder of the data folder named on the command line."""
    return os.path.join(data_folder(), "image")


def write_pictures(root, named):
    """Each picture under root by its name, as BMP, PNG or TGA by the name's ending."""
    for name, picture in named.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            if name.endswith(".bmp"):
                f.write(picture.bmp())
            else:
                f.write(picture.png() if name.endswith(".png") else picture.tga())


def main():
    root = image_folder()
    write_pictures(root, pictures())
    page, lines = number_font()
    os.makedirs(os.path.join(root, "zezovuro"), exist_ok=True)
    with open(os.path.join(root, "zezovuro", "fontimage.tga"), "wb") as f:
        f.write(page.tga())
    with open(os.path.join(root, "zezovuro", "fontimagepos.txt"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
