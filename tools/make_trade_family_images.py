#!/usr/bin/env python3
"""Writes the sample pictures of the trade window and the item-processing windows (craft,
alchemy, aging, smelting, manufacture, item reset) under data/image/dovarada/shopall/:

  Trade_0.bmp                       the trade window's background (344 x 240): both offers' grids,
                                    the partner's box (name, weight, gold) and his check mark's
                                    place, the gold button with the own gold's field, the own
                                    weight's field, the check button and the cancel button
  Trade_Cancel.bmp, Trade_CancelInfo.bmp   the cancel button lit and its hint
  Trade_Check*.bmp                  the check mark: set, greyed, its hint and its wait hint
  TradeButtonMain.tga, ButtonCancel.tga    the trade request box's accept and decline buttons
                                    (16 x 16, the two registered buttons)
  TradeButton/ButtonOk.bmp          the accept button lit, under the pointer
  Aging/itos101_.bmp .. itos118_.bmp       the stone icons of kinds 1..18 (22 x 22)
  shop_alchemy.bmp, Bt_alchemy.bmp, title_alchemy.bmp   the alchemy form's background, start
                                    button and title
  Craft/, Aging/, Smelting/, Manufacture/, ItemReset/  each member's background (344 x 280,
                                    its slots where the window takes items) and title (111 x 32)
  ResultBox.bmp                     the result box's nine 16 x 16 tiles in one 48 x 48 picture
  Warehouse.bmp                     the warehouse's panel (344 x 264, drawn at y 40): its 9 x 9
                                    grid, the gold button and box, the five page tabs and the close
                                    button
  Warehouse_1.bmp .. Warehouse_5.bmp       the shown page's tab, lit (22 x 22)

The backgrounds are drawn 120 pixels below the family's vertical origin, so a slot at window y
Y0 + n stands at picture row n - 120. Drawn from flat shapes and the block font of
make_interface_images.py. Run once when the pictures change; the files are committed.
Usage: tools/make_trade_family_images.py [data folder]
"""
from make_interface_images import (BUTTON, BUTTON_DOWN, BUTTON_HOT, EDGE, EDGE_LIGHT, PANEL, PANEL_DARK, SLOT,
                                   TEXT, TEXT_HOT, Picture, button, image_folder, label, write_pictures)

TOP = 120  # the background's top below the vertical origin
MAIN_BOX = (58, 193 - TOP, 66, 88)
START = (158, 222 - TOP, 26, 26)
CANCEL = (305, 314 - TOP, 20, 20)
FEE = (215, 336 - TOP, 100, 18)


def cells(columns, rows, x, y):
    return [(x + 22 * c, y + 22 * r, 22, 22) for r in range(rows) for c in range(columns)]


def background(w, h, slots, name):
    p = Picture(w, h)
    p.bevel(0, 0, w, h, PANEL, EDGE_LIGHT, EDGE)
    for x, y, sw, sh in slots:
        p.rect(x, y, sw, sh, SLOT)
        p.frame(x, y, sw, sh, EDGE)
    p.text(name, EDGE_LIGHT, 8, h - 14)
    return p


def close_button(p, x, y, w, h):
    """The close control a player looks for: a raised button with an X."""
    p.bevel(x, y, w, h, BUTTON, EDGE_LIGHT, PANEL_DARK)
    p.text("X", TEXT_HOT, x + (w - 5) // 2, y + (h - 7) // 2)


def member(slots, name):
    p = background(344, 280, [MAIN_BOX, START, CANCEL, FEE] + slots, name)
    close_button(p, *CANCEL)
    return p


# The warehouse's panel stands at y 40 (the family's origin + 90): its grid, x 21..219 and y
# 86..284 on the screen, is the shop's.
WAREHOUSE_TOP = 40


def warehouse():
    w, h = 344, 264
    p = Picture(w, h)
    p.bevel(0, 0, w, h, PANEL, EDGE_LIGHT, EDGE)
    p.text("WAREHOUSE", EDGE_LIGHT, None, 18, 2)
    for x, y, cw, ch in cells(9, 9, 21, 86 - WAREHOUSE_TOP):
        p.rect(x, y, cw, ch, SLOT)
        p.frame(x, y, cw, ch, EDGE)
    # The gold button (x 231..251, y 163..183) and the box its amount is written in.
    p.bevel(231, 163 - WAREHOUSE_TOP, 21, 21, BUTTON, EDGE_LIGHT, PANEL_DARK)
    p.disc(241, 173 - WAREHOUSE_TOP, 6, EDGE_LIGHT)
    p.text("GOLD", TEXT, 258, 150 - WAREHOUSE_TOP)
    p.rect(256, 162 - WAREHOUSE_TOP, 82, 22, SLOT)
    p.frame(256, 162 - WAREHOUSE_TOP, 82, 22, EDGE)
    # The page tabs (tab k at x 228 + 21k, y 192..214).
    for k in range(5):
        p.bevel(228 + 21 * k, 192 - WAREHOUSE_TOP, 22, 22, BUTTON_DOWN, EDGE, PANEL_DARK)
        p.text(str(k + 1), TEXT, 228 + 21 * k + 8, 192 - WAREHOUSE_TOP + 8)
    # The close button (x 305..324, y 264..284).
    close_button(p, 305, 264 - WAREHOUSE_TOP, 20, 21)
    return p


def warehouse_tab(k):
    return button(22, 22, str(k + 1), BUTTON_HOT)


GRID = cells(3, 4, 218, 193 - TOP)
CHARM_A = [(159, 268 - TOP, 22, 22)]
CHARM_B = [(159, 176 - TOP, 22, 22)]
SMELTING = cells(2, 2, 69, 212 - TOP) + [(240, 223 - TOP, 22, 22)]
MANUFACTURE = [(240, 159 - TOP, 22, 22), (215, 190 - TOP, 22, 22), (265, 190 - TOP, 22, 22)]
ITEM_RESET = [(241, 224 - TOP, 22, 22)]

# Stone kinds 1..18: one hue each.
STONE_COLOURS = [(60 + (i * 53) % 190, 80 + (i * 97) % 170, 90 + (i * 31) % 160, 255) for i in range(18)]


def stone(i):
    p = Picture(22, 22)
    p.rect(0, 0, 22, 22, PANEL_DARK)
    p.disc(10.5, 10.5, 8, STONE_COLOURS[i])
    p.text(str(i + 1), TEXT)
    return p


def check(fill):
    p = Picture(26, 26)
    p.bevel(0, 0, 26, 26, fill, EDGE_LIGHT, PANEL_DARK)
    for k in range(6):
        p.rect(6 + k, 12 + k, 2, 2, EDGE_LIGHT)
        p.rect(12 + k, 17 - 2 * k, 2, 2, EDGE_LIGHT)
    return p


GOLD = (196, 156, 48, 255)
DECLINE = (150, 52, 44, 255)


def paste(p, picture, x, y):
    """Another picture's pixels into p with their top left at (x, y)."""
    for yy in range(picture.h):
        for xx in range(picture.w):
            p.put(x + xx, y + yy, picture.px[yy * picture.w + xx])


def field(p, x, y, w, h):
    """A sunken field the window writes a value into."""
    p.rect(x, y, w, h, SLOT)
    p.frame(x, y, w, h, EDGE)


def trade_background():
    """The trade window's background, drawn 120 pixels below the vertical origin: the partner's
    offer (110 pixels above the own) with his box beside it, the own offer with the gold button,
    the gold and weight fields, the check button and the cancel button beside it."""
    p = background(344, 240, cells(9, 4, 21, 245 - 110 - TOP) + cells(9, 4, 21, 245 - TOP), "TRADE")
    # The partner's box: his name, then his weight and his gold under their captions.
    field(p, 226, 15, 112, 18)
    p.text("WEIGHT", EDGE_LIGHT, 228, 35)
    field(p, 226, 44, 112, 16)
    p.text("GOLD", EDGE_LIGHT, 228, 65)
    field(p, 226, 74, 112, 16)
    # His check mark's place.
    field(p, 252, 221 - TOP, 26, 26)
    # The gold button (where its hover is) and the own gold beside it.
    gold = button(26, 22, "GOLD", GOLD)
    paste(p, gold, 245, 205 - 70)
    field(p, 274, 205 - 70, 64, 22)
    # The own weight.
    p.text("WT", EDGE_LIGHT, 228, 170)
    field(p, 248, 163, 90, 20)
    # The check button: a box with its mark's caption; the mark itself is drawn over it.
    paste(p, button(26, 26, "OK", BUTTON), 253, 310 - TOP)
    # The cancel button.
    paste(p, button(20, 20, "X", DECLINE), 305, 314 - TOP)
    return p


def result_tiles():
    p = Picture(48, 48)
    p.rect(0, 0, 48, 48, PANEL_DARK)
    p.frame(0, 0, 48, 48, EDGE_LIGHT)
    p.frame(1, 1, 46, 46, EDGE)
    return p


def pictures():
    out = {
        "Trade_0.bmp": trade_background(),
        "Trade_Cancel.bmp": button(20, 20, "X", (204, 84, 70, 255)),
        "Trade_CancelInfo.bmp": label(80, 20, "CANCEL"),
        "TradeButton/ButtonOk.bmp": button(16, 16, "OK", BUTTON_HOT),
        "Trade_Check.bmp": check(BUTTON_HOT),
        "Trade_Check_Glay.bmp": check(PANEL_DARK),
        "Trade_Check_Info.bmp": label(80, 20, "CHECK"),
        "Trade_Check_Delay.bmp": label(80, 20, "WAIT"),
        "TradeButtonMain.tga": button(16, 16, "OK", BUTTON),
        "ButtonCancel.tga": button(16, 16, "X", DECLINE),
        "shop_alchemy.bmp": member(GRID + CHARM_A, "ALCHEMY"),
        "Bt_alchemy.bmp": button(26, 26, "GO", BUTTON_HOT),
        "title_alchemy.bmp": label(111, 32, "ALCHEMY"),
        "Craft/craftmain.bmp": member(GRID + CHARM_A, "CRAFT"),
        "Craft/crafttitle.bmp": label(111, 32, "CRAFT"),
        "Aging/agingmain.bmp": member(GRID + CHARM_A + CHARM_B, "AGING"),
        "Aging/agingtitle.bmp": label(111, 32, "AGING"),
        "Smelting/smeltmain.bmp": member(SMELTING, "SMELTING"),
        "Smelting/smelttitle.bmp": label(111, 32, "SMELTING"),
        "Manufacture/manumain.bmp": member(MANUFACTURE, "MANUFACTURE"),
        "Manufacture/manutitle.bmp": label(111, 32, "MANUFACTURE"),
        "ItemReset/resetmain.bmp": member(ITEM_RESET, "ITEM RESET"),
        "ItemReset/resettitle.bmp": label(111, 32, "RESET"),
        "ResultBox.bmp": result_tiles(),
        "Warehouse.bmp": warehouse(),
    }
    for k in range(5):
        out["Warehouse_%d.bmp" % (k + 1)] = warehouse_tab(k)
    for i in range(18):
        out["Aging/itos%d_.bmp" % (101 + i)] = stone(i)
    return {("dovarada/shopall/" + name).lower(): picture for name, picture in out.items()}


def main():
    write_pictures(image_folder(), pictures())


if __name__ == "__main__":
    main()
