#!/usr/bin/env python3
"""Writes the sample pictures of the NPC shop window under data/image/dovarada/shopall/:

  shop-1.bmp                    the panel (344 x 264): the 9 x 9 item grid, the button places,
                                the price and money boxes
  my_money.bmp                  the money box (120 x 24)
  allrepair.bmp, repair.bmp, sell.bmp, buy.bmp
                                the four action buttons pressed (28 x 28); defaultallrepair.bmp,
                                defaultrepair.bmp, sell0.bmp and buy0.bmp the same at rest
  rightarrow.bmp, leftarrow.bmp the page arrows (20 x 20)
  tabattack.bmp, tabdefense.bmp the two tabs chosen (42 x 46), tabattack0.bmp and tabdefense0.bmp
                                not chosen; tabetc.bmp the single list's tab
  buttonexit.bmp                the exit button (20 x 20)
  grid.bmp                      one cell under the hovered item (22 x 22)
  buttoninfo/*.bmp              the explanations of the four action buttons
  title-shop.bmp, title-tabetc.bmp  the titles of a shop with tabs and of a single list
  myshopbutton.tga              the own personal shop's button
  shop-3_a.bmp                  the panel's second form, as shop-1.bmp
  trade.bmp                     the trade's title (120 x 22)
  weight.bmp                    the weight box (72 x 22); nousebox.bmp a cell that takes nothing
                                (22 x 22, red)
  title-tabpackman.bmp, tabpackman.bmp   the pack list's title and tab
  craftitem/, aging/aging_title.bmp, aging/buttoninfo.bmp, smeltingitem/, manufacture/,
  unlock/                       the item-processing windows' forms the shop's set carries beside
                                the ones the windows draw: each background (344 x 280) with its
                                slots' places, title (111 x 32), start button (26 x 26) and the
                                button's explanation (72 x 22), named for what it does

and those of the personal shop windows under data/image/dovarada/indishop/:

  indishop_nosale.bmp, indishop_sale.bmp
                                the stop and start buttons (28 x 28), each with a pressed
                                ("_") picture and an explanation ("T", 72 x 22)
  indishop_title.bmp            the own shop's title (120 x 22)
  indishop_exp.bmp              the short help beside the grid, with its pressed and explanation
                                variants
  indishop_image.bmp            the picture right of the grid (92 x 46)
  indishop_t.bmp                the title box (180 x 184) with its caption's and typed title's
                                fields

(written in lower case like the rest of the folder; the game finds names without regard to case)

Everything is drawn from flat shapes and the block font of make_widget_images.py, at the size
the window draws it. Run once when the pictures change; the files are committed.
Usage: tools/make_shop_images.py [data folder]
"""
from make_interface_images import (BUTTON, BUTTON_HOT, EDGE, EDGE_LIGHT, PANEL, PANEL_DARK, SLOT, TEXT_HOT,
                                   Picture, button, image_folder, label, write_pictures)

PANEL_TOP = 40  # the panel's screen top
GRID_LEFT, GRID_TOP, CELL, CELLS = 21, 86, 22, 9
# The buttons (x1, x2, y1, y2 relative to the window's left edge, screen y) and their marks.
BUTTONS = [(269, 297, 228, 256, "RA"), (238, 266, 228, 256, "R"), (238, 266, 259, 287, "S"),
           (269, 297, 259, 287, "B"), (279, 299, 132, 152, ">"), (257, 277, 132, 152, "<"),
           (304, 324, 264, 284, "X")]
TABS = [(231, 273, 86, 132, "ATK"), (281, 323, 86, 132, "DEF")]
TEXT_BOXES = [(231, 351, 168, 192), (231, 351, 198, 222)]


def panel():
    p = Picture(344, 264)
    p.bevel(0, 0, 344, 264, PANEL, EDGE_LIGHT, EDGE)
    top = GRID_TOP - PANEL_TOP
    p.rect(GRID_LEFT, top, CELL * CELLS, CELL * CELLS, SLOT)
    for i in range(CELLS + 1):
        p.rect(GRID_LEFT + CELL * i, top, 1, CELL * CELLS, PANEL_DARK)
        p.rect(GRID_LEFT, top + CELL * i, CELL * CELLS, 1, PANEL_DARK)
    for x1, x2, y1, y2, mark in BUTTONS:
        p.bevel(x1, y1 - PANEL_TOP, x2 - x1, y2 - y1, BUTTON, EDGE_LIGHT, PANEL_DARK)
        p.text(mark, TEXT_HOT, x1 + (x2 - x1 - len(mark) * 6) // 2 + 1, y1 - PANEL_TOP + (y2 - y1) // 2 - 3)
    for x1, x2, y1, y2, _ in TABS:
        p.frame(x1, y1 - PANEL_TOP, x2 - x1, y2 - y1, EDGE)
    for x1, x2, y1, y2 in TEXT_BOXES:
        p.rect(x1, y1 - PANEL_TOP, min(x2, 343) - x1, y2 - y1, PANEL_DARK)
    p.text("SHOP", TEXT_HOT, 240, 8, 2)
    return p


def tab(text, chosen):
    return button(42, 46, text, BUTTON_HOT if chosen else BUTTON)


def cell():
    p = Picture(22, 22)
    p.rect(0, 0, 22, 22, (200, 230, 120, 110))
    p.frame(0, 0, 22, 22, (230, 250, 160, 255))
    return p


def process_form(name):
    """An item-processing window's background: the worked item's box, the start and the fee."""
    p = Picture(344, 280)
    p.bevel(0, 0, 344, 280, PANEL, EDGE_LIGHT, EDGE)
    for x, y, w, h in ((58, 73, 66, 88), (158, 102, 26, 26), (215, 216, 100, 18)):
        p.rect(x, y, w, h, SLOT)
        p.frame(x, y, w, h, EDGE)
    p.text(name, TEXT_HOT, 8, 264)
    return p


# The processing windows' forms of the shop's set: the background, the title and the start
# button's explanation of each, with the window's name and what its button does.
PROCESS_FORMS = [
    ("craftitem/craftitemmain.bmp", "MIXING"), ("craftitem/craftitemagingmain.bmp", "AGING"),
    ("smeltingitem/smeltingmain.bmp", "SMELTING"), ("manufacture/manufacturemain.bmp", "MAKING"),
    ("craftitem/mresetmain.bmp", "RESET"), ("unlock/itemunlockmain.bmp", "UNLOCK"),
]
PROCESS_TITLES = [
    ("craftitem/title.bmp", "MIXING"), ("aging/aging_title.bmp", "AGING"),
    ("smeltingitem/smeltingtitle.bmp", "SMELTING"), ("manufacture/manufacturetitle.bmp", "MAKING"),
    ("craftitem/mresettitle.bmp", "RESET"), ("unlock/itemunlocktitle.bmp", "UNLOCK"),
]
PROCESS_HINTS = [
    ("craftitem/buttoninfo.bmp", "MIX"), ("aging/buttoninfo.bmp", "AGE"), ("smeltingitem/buttoninfo.bmp", "SMELT"),
    ("manufacture/buttoninfo.bmp", "MAKE"), ("craftitem/mresetbuttoninfo.bmp", "RESET"),
    ("unlock/itemunlockbuttoninfo.bmp", "UNLOCK"),
]


def shared_set():
    """The pictures the shop's set names beside its own: titles, pages and processing forms."""
    out = {
        "shop-3_a.bmp": panel(),
        "trade.bmp": label(120, 22, "TRADE"),
        "weight.bmp": label(72, 22, "WEIGHT"),
        "nousebox.bmp": label(22, 22, "", (170, 40, 40, 255)),
        "title-tabpackman.bmp": label(120, 22, "PACK"),
        "tabpackman.bmp": tab("PAK", True),
        "craftitem/button.bmp": button(26, 26, "GO", BUTTON_HOT),
        "craftitem/mresetbutton.bmp": button(26, 26, "GO", BUTTON_HOT),
    }
    for path, name in PROCESS_FORMS:
        out[path] = process_form(name)
    for path, name in PROCESS_TITLES:
        out[path] = label(111, 32, name)
    for path, words in PROCESS_HINTS:
        out[path] = label(72, 22, words)
    return out


def pictures():
    out = {
        "shop-1.bmp": panel(),
        "my_money.bmp": label(120, 24, "", PANEL_DARK),
        "rightarrow.bmp": button(20, 20, ">", BUTTON_HOT),
        "leftarrow.bmp": button(20, 20, "<", BUTTON_HOT),
        "buttonexit.bmp": button(20, 20, "X", BUTTON_HOT),
        "grid.bmp": cell(),
        "tabattack.bmp": tab("ATK", True),
        "tabattack0.bmp": tab("ATK", False),
        "tabdefense.bmp": tab("DEF", True),
        "tabdefense0.bmp": tab("DEF", False),
        "tabetc.bmp": tab("ALL", True),
        "title-shop.bmp": label(120, 22, "SHOP"),
        "title-tabetc.bmp": label(120, 22, "GOODS"),
        "myshopbutton.tga": button(32, 32, "S", BUTTON_HOT),
    }
    for name, info, mark, words in (("allrepair", "repairall", "RA", "REPAIR ALL"), ("repair", "repair", "R", "REPAIR"),
                                    ("sell", "sell", "S", "SELL"), ("buy", "buy", "B", "BUY")):
        out["%s.bmp" % name] = button(28, 28, mark, BUTTON_HOT)
        out["buttoninfo/%sinfo.bmp" % info] = label(72, 22, words)
    for name, mark in (("defaultallrepair", "RA"), ("defaultrepair", "R"), ("sell0", "S"), ("buy0", "B")):
        out["%s.bmp" % name] = button(28, 28, mark, BUTTON)
    out.update(shared_set())
    named = {"dovarada/shopall/" + name: picture for name, picture in out.items()}
    named.update({"dovarada/indishop/" + name.lower(): picture for name, picture in personal_shop().items()})
    return named


def title_box():
    p = Picture(180, 184)
    p.bevel(0, 0, 180, 184, PANEL, EDGE_LIGHT, EDGE)
    p.rect(20, 14, 140, 20, PANEL_DARK)  # the caption's field
    p.rect(24, 52, 132, 88, SLOT)  # the typed title's lines
    p.frame(24, 52, 132, 88, EDGE)
    return p


def personal_shop():
    out = {
        "indishop_title.bmp": label(120, 22, "MY SHOP"),
        "indishop_image.bmp": label(92, 46, "SALE", PANEL),
        "indishop_T.bmp": title_box(),
    }
    for name, mark, words in (("indishop_nosale", "X", "STOP"), ("indishop_sale", "+", "START"),
                              ("indishop_exp", "?", "HELP")):
        out["%s.bmp" % name] = button(28, 28, mark, BUTTON)
        out["%s_.bmp" % name] = button(28, 28, mark, BUTTON_HOT)
        out["%sT.bmp" % name] = label(72, 22, words)
    return out


def main():
    write_pictures(image_folder(), pictures())


if __name__ == "__main__":
    main()
