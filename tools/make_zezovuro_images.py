#!/usr/bin/env python3
"""Writes the tower event overlay's sample pictures under data/image/zezovuro/:

  bl_loding*.bmp, f_change0*.bmp   the loading and field-change pictures (8-bit BMP)
  t_*.tga                          the titles, stage digits and caption bar, at the size their
                                   names give (run-length TGA)
  effect_item01..12.tga            the item effect marks
  window.tga, ok.tga               the older option window's panel (256 x 128) and its OK button
                                   (64 x 24), registered with the settings pictures

Drawn from flat shapes and the block font of make_widget_images.py. Run once when the pictures
change; the files are committed.
Usage: tools/make_zezovuro_images.py [data folder]
"""
import os
import sys

from make_interface_images import EDGE, EDGE_LIGHT, PANEL, PANEL_DARK, TEXT, Picture

GOLD = (255, 214, 70, 255)

# Material name (as the overlay loads it, in lower case), its label.
TITLES = [("t_round_316_65", "ROUND"), ("t_1_37_64", "1"), ("t_2_54_64", "2"), ("t_3_53_64", "3"),
          ("t_4_56_64", "4"), ("t_5_55_64", "5"), ("t_6_55_64", "6"), ("t_7_51_64", "7"),
          ("t_start_278_65", "START"), ("t_s-stage_280_65", "STAGE"), ("t_s-complete_440_65", "COMPLETE"),
          ("t_s-fail_180_65", "FAIL"), ("t_con_754_65", None), ("t_8_56_64", "8")]

EFFECT_COLOURS = [(220, 70, 50), (230, 150, 40), (230, 220, 60), (90, 200, 80), (60, 170, 200), (70, 90, 220),
                  (150, 80, 210), (220, 90, 170), (200, 200, 200), (120, 80, 40), (60, 120, 90), (240, 240, 120)]


def title(name, label):
    w, h = (int(v) for v in name.split("_")[-2:])
    p = Picture(w, h)
    if label is None:
        p.bevel(0, 0, w, h, PANEL_DARK, EDGE_LIGHT, EDGE)
    else:
        p.text(label, GOLD, scale=4 if h >= 64 and len(label) * 24 < w else 2)
    return p


def loading(step):
    p = Picture(160, 120)
    p.bevel(0, 0, 160, 120, PANEL, EDGE_LIGHT, EDGE)
    if step is not None:
        p.rect(20, 96, 24 * (step + 1), 8, GOLD)
    p.text("LOADING", TEXT, scale=2)
    return p


def field_change(n):
    p = Picture(64, 64)
    p.bevel(0, 0, 64, 64, PANEL_DARK, EDGE_LIGHT, EDGE)
    p.text(str(n), TEXT, scale=4)
    return p


def effect(colour):
    p = Picture(64, 64)
    p.disc(32, 32, 28, colour + (255,))
    p.disc(32, 32, 14, (255, 255, 255, 255))
    return p


def option_panel():
    """The panel the older option window registers with its pictures (not drawn; a plausible size)."""
    p = Picture(256, 128)
    p.bevel(0, 0, 256, 128, PANEL, EDGE_LIGHT, EDGE)
    p.rect(2, 2, 252, 1, EDGE)
    return p


def ok_button():
    p = Picture(64, 24)
    p.bevel(0, 0, 64, 24, PANEL_DARK, EDGE_LIGHT, EDGE)
    p.text("OK", TEXT)
    return p


def pictures():
    out = {"bl_loding.bmp": (loading(None), "bmp")}
    for step in range(5):
        out["bl_loding_%02d.bmp" % step] = (loading(step), "bmp")
    for n in range(1, 4):
        out["f_change%02d.bmp" % n] = (field_change(n), "bmp")
    for name, label in TITLES:
        out[name + ".tga"] = (title(name, label), "tga")
    for i, colour in enumerate(EFFECT_COLOURS):
        out["effect_item%02d.tga" % (i + 1)] = (effect(colour), "tga")
    out["window.tga"] = (option_panel(), "tga")
    out["ok.tga"] = (ok_button(), "tga")
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    root = os.path.join(folder, "image", "zezovuro")
    os.makedirs(root, exist_ok=True)
    for name, (picture, kind) in pictures().items():
        with open(os.path.join(root, name), "wb") as f:
            f.write(picture.bmp() if kind == "bmp" else picture.tga())


if __name__ == "__main__":
    main()
