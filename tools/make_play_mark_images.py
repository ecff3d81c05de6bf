#!/usr/bin/env python3
"""Writes the sample pictures of the marks the play screen draws over the world and its panels:

  image/energy_red.tga, energy_blue.tga
                       a unit's life bar: the frame (its 100 x 15 source at the top left of a
                       128 x 16 picture) and the fill (from x 3, 92 wide), which the bar tints,
                       so it is near white
  image/cw-trade0.tga, cw-trade1.tga
                       the trade marks of a player's portrait (32 x 32, at rest and lit)
  image/mk-r.tga, mk-l.tga
                       the footprints, right and left (32 x 32 on a 12 x 12-unit quad)
  image/guidemap/user_psr.tga, user_p.tga
                       the guide map's own marker (an arrow) and a party member's (a dot), 16 x 16
  image/dovarada/skill/keep/ga_.tga, ga_mon.tga, questtimer.tga
                       the frame of a buff icon and of a monster's, and the quest timer's icon
                       that the buff list shows (32 x 32)
  image/dovarada/messagebox/gold7.bmp, exp7.bmp
                       the gold and experience pictures of the pickup message (44 x 44)
  image/party/title-clan.tga, quest_win.tga
                       the clan chat panel's title (256 x 32) and the voice panel (256 x 256)
  image/dovarada/help/sod_list.bmp, sod_list-line.bmp
                       the help box list's heading (318 x 33) and one row (318 x 21)
  effect/etc/hitbackboard.tga, hitcount.tga
                       the hit-count display's board (128 x 32) and its label (64 x 16), loaded
                       and not drawn

Everything is drawn from flat shapes. An 8-bit BMP takes black as see-through. Run once when the
pictures change; the files are committed. Usage: tools/make_play_mark_images.py [data folder]
"""
from make_interface_images import (CLEAR, EDGE, EDGE_LIGHT, PANEL, PANEL_DARK, SLOT, TEXT, Picture, data_folder,
                                   write_pictures)

GOLD = (240, 200, 80, 255)
GOLD_DARK = (170, 120, 40, 255)
EXP = (110, 200, 250, 255)
EXP_DARK = (40, 110, 170, 255)
PRINT = (30, 24, 18, 150)


def life_frame():
    p = Picture(128, 16)
    p.rect(0, 0, 100, 15, (10, 10, 14, 200))
    p.frame(0, 0, 100, 15, (20, 20, 24, 255))
    p.frame(1, 1, 98, 13, EDGE)
    return p


def life_fill():
    p = Picture(128, 16)
    p.gradient(3, 3, 92, 9, (255, 255, 255, 255), (190, 190, 200, 255))
    return p


def trade_mark(lit):
    """A coin purse."""
    p = Picture(32, 32)
    p.disc(15.5, 19, 10, GOLD if lit else GOLD_DARK)
    p.rect(12, 5, 8, 5, GOLD if lit else GOLD_DARK)
    p.rect(11, 9, 10, 2, EDGE)
    return p


def footprint(right):
    p = Picture(32, 32)
    x = 13 if right else 10
    p.disc(x + 4.5, 19, 6, PRINT)
    p.disc(x + 4.5, 10, 4.5, PRINT)
    return p


def guide_arrow():
    p = Picture(16, 16)
    for row in range(12):
        half = row // 2
        p.rect(8 - half - 1, 2 + row, 2 * half + 2, 1, (255, 230, 90, 255))
    p.rect(7, 10, 2, 4, CLEAR)
    return p


def guide_dot():
    p = Picture(16, 16)
    p.disc(7.5, 7.5, 5, (20, 20, 20, 255))
    p.disc(7.5, 7.5, 4, (120, 220, 120, 255))
    return p


def buff_frame(colour):
    p = Picture(32, 32)
    p.frame(0, 0, 32, 32, colour)
    p.frame(1, 1, 30, 30, tuple(c // 2 for c in colour[:3]) + (255,))
    return p


def quest_timer():
    """An hourglass on a dark tile."""
    p = Picture(32, 32)
    p.bevel(0, 0, 32, 32, PANEL_DARK, EDGE_LIGHT, EDGE)
    p.rect(8, 5, 16, 2, EDGE_LIGHT)
    p.rect(8, 25, 16, 2, EDGE_LIGHT)
    for row in range(9):
        half = 7 - row * 6 // 8
        p.rect(16 - half, 7 + row, 2 * half, 1, (230, 210, 150, 255) if row > 3 else (60, 60, 70, 255))
        p.rect(16 - half, 24 - row, 2 * half, 1, (230, 210, 150, 255) if row < 4 else (60, 60, 70, 255))
    return p


def pickup(fill, dark, label):
    p = Picture(44, 44)
    p.disc(21.5, 21.5, 17, dark)
    p.disc(21.5, 21.5, 14.5, fill)
    p.text(label, PANEL_DARK)
    return p


def clan_title():
    p = Picture(256, 32)
    p.bevel(0, 0, 256, 32, PANEL, EDGE_LIGHT, EDGE)
    p.text("CLAN", TEXT)
    return p


def voice_panel():
    p = Picture(256, 256)
    p.bevel(0, 0, 256, 256, (26, 30, 44, 230), EDGE_LIGHT, EDGE)
    p.rect(8, 30, 240, 218, SLOT)
    p.text("VOICE", TEXT, None, 11)
    return p


def list_head():
    p = Picture(318, 33)
    p.bevel(0, 0, 318, 33, PANEL, EDGE_LIGHT, EDGE)
    return p


def list_row():
    p = Picture(318, 21)
    p.rect(0, 0, 318, 21, PANEL_DARK)
    p.rect(0, 20, 318, 1, EDGE)
    return p


def hit_board():
    p = Picture(128, 32)
    p.bevel(0, 0, 128, 32, (18, 22, 34, 200), EDGE_LIGHT, EDGE)
    return p


def hit_label():
    p = Picture(64, 16)
    p.text("HITS", (255, 210, 90, 255))
    return p


def pictures():
    return {
        "image/energy_red.tga": life_frame(),
        "image/energy_blue.tga": life_fill(),
        "image/cw-trade0.tga": trade_mark(False),
        "image/cw-trade1.tga": trade_mark(True),
        "image/mk-r.tga": footprint(True),
        "image/mk-l.tga": footprint(False),
        "image/guidemap/user_psr.tga": guide_arrow(),
        "image/guidemap/user_p.tga": guide_dot(),
        "image/dovarada/skill/keep/ga_.tga": buff_frame(EDGE_LIGHT),
        "image/dovarada/skill/keep/ga_mon.tga": buff_frame((220, 80, 70, 255)),
        "image/dovarada/skill/keep/questtimer.tga": quest_timer(),
        "image/dovarada/messagebox/gold7.bmp": pickup(GOLD, GOLD_DARK, "G"),
        "image/dovarada/messagebox/exp7.bmp": pickup(EXP, EXP_DARK, "XP"),
        "image/party/title-clan.tga": clan_title(),
        "image/party/quest_win.tga": voice_panel(),
        "image/dovarada/help/sod_list.bmp": list_head(),
        "image/dovarada/help/sod_list-line.bmp": list_row(),
        "effect/etc/hitbackboard.tga": hit_board(),
        "effect/etc/hitcount.tga": hit_label(),
    }


def main():
    write_pictures(data_folder(), pictures())


if __name__ == "__main__":
    main()
