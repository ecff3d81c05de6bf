#!/usr/bin/env python3
"""Writes the widget layer's sample pictures and its bitmap font:

  data/game/fonts/messagebox.dat      the box-title font's description (INI text)
  data/game/fonts/messagebox.png      its page of glyphs: a 5 x 7 block font drawn at twice the
                                      size, pale gold with a dark drop shadow
  data/image/ui/window/window.png     the event window's frame (365 x 375)
  data/image/ui/window/window2.png    the side panel's frame (320 x 374)
  data/image/ui/hud/lowhpwarning.png  the low-life overlay: a red rim, clear in the middle (4:3, so
                                      the full-screen draw scales it evenly)
  data/image/ui/messagebox/*.png      the question box: its two panels, the labelled buttons (normal
                                      and "_" hover), the auto-close bar, its fill and divider
  data/image/diceroll/icon.png        the dice box's die
  data/game/images/ui/messagebox/*    the text-entry box's panel and its OK and Cancel buttons
  data/game/images/ui/box/line_big.png  the entry line under the text-entry field
  data/game/images/ui/title/*.png     the banner frame: left cap, a narrow centre strip that is
                                      stretched under the text, right cap
  data/image/fonts/font.dat, font1.png, font2.png  the combat-number font: one description, two
                                      pages (others' numbers in gold, the own character's in red)
  data/image/fonts/font3.dat, font3.png  the second combat-number font (pale blue)

Run once when the pictures change; the files are committed. Usage: tools/make_widget_images.py [data]
"""
import os
import sys

from sample_files import write_png, write_text

# 5 x 7 glyphs, rows top to bottom. The first one stands in for every character the page lacks.
GLYPHS = {
    "?": [".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."],
    "!": ["..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."],
    ".": [".....", ".....", ".....", ".....", ".....", ".....", "..#.."],
    ",": [".....", ".....", ".....", ".....", ".....", "..#..", ".#..."],
    ":": [".....", "..#..", ".....", ".....", ".....", "..#..", "....."],
    ";": [".....", "..#..", ".....", ".....", ".....", "..#..", ".#..."],
    "'": ["..#..", "..#..", ".....", ".....", ".....", ".....", "....."],
    '"': [".#.#.", ".#.#.", ".....", ".....", ".....", ".....", "....."],
    "-": [".....", ".....", ".....", ".###.", ".....", ".....", "....."],
    "+": [".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."],
    "=": [".....", ".....", "#####", ".....", "#####", ".....", "....."],
    "/": ["....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."],
    "(": ["...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."],
    ")": [".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."],
    "[": [".###.", ".#...", ".#...", ".#...", ".#...", ".#...", ".###."],
    "]": [".###.", "...#.", "...#.", "...#.", "...#.", "...#.", ".###."],
    "<": ["...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."],
    ">": [".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."],
    "%": ["##..#", "##..#", "...#.", "..#..", ".#...", "#..##", "#..##"],
    "&": [".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"],
    "*": [".....", "#.#.#", ".###.", "#####", ".###.", "#.#.#", "....."],
    "#": [".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."],
    "_": [".....", ".....", ".....", ".....", ".....", ".....", "#####"],
    "|": ["..#..", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "J": ["..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "a": [".....", ".....", ".###.", "....#", ".####", "#...#", ".####"],
    "b": ["#....", "#....", "#.##.", "##..#", "#...#", "#...#", "####."],
    "c": [".....", ".....", ".###.", "#....", "#....", "#...#", ".###."],
    "d": ["....#", "....#", ".##.#", "#..##", "#...#", "#...#", ".####"],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".###."],
    "f": ["..##.", ".#..#", ".#...", "###..", ".#...", ".#...", ".#..."],
    "g": [".....", ".####", "#...#", "#...#", ".####", "....#", ".###."],
    "h": ["#....", "#....", "#.##.", "##..#", "#...#", "#...#", "#...#"],
    "i": ["..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."],
    "j": ["...#.", ".....", "..##.", "...#.", "...#.", "#..#.", ".##.."],
    "k": ["#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#."],
    "l": [".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "m": [".....", ".....", "##.#.", "#.#.#", "#.#.#", "#...#", "#...#"],
    "n": [".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"],
    "o": [".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."],
    "p": [".....", ".....", "####.", "#...#", "####.", "#....", "#...."],
    "q": [".....", ".....", ".##.#", "#..##", ".####", "....#", "....#"],
    "r": [".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."],
    "s": [".....", ".....", ".###.", "#....", ".###.", "....#", "####."],
    "t": [".#...", ".#...", "###..", ".#...", ".#...", ".#..#", "..##."],
    "u": [".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"],
    "v": [".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "w": [".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."],
    "x": [".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"],
    "y": [".....", ".....", "#...#", "#...#", ".####", "....#", ".###."],
    "z": [".....", ".....", "#####", "...#.", "..#..", ".#...", "#####"],
}

DOT = 2                     # page pixels per font pixel
CELL_W, CELL_H = 14, 16     # one glyph's cell in the page
PER_ROW = 16
INK = (255, 232, 160, 255)  # pale gold
SHADOW = (40, 20, 8, 200)
SPACE_ADVANCE = 7


def used_columns(rows):
    cols = [c for c in range(5) if any(r[c] == "#" for r in rows)]
    return (min(cols), max(cols)) if cols else (0, 0)


def font(folder):
    names = list(GLYPHS)
    rows = (len(names) + PER_ROW - 1) // PER_ROW
    page_w, page_h = PER_ROW * CELL_W, rows * CELL_H
    page = [(0, 0, 0, 0)] * (page_w * page_h)

    def put(x, y, colour):
        if 0 <= x < page_w and 0 <= y < page_h:
            page[y * page_w + x] = colour

    lines = ["; Box-title font of the message and input boxes: glyph cells in messagebox.png.",
             "[Font]", "LineHeight=%d" % CELL_H, "Count=%d" % (len(names) + 1), "BaseY=0", ""]
    for index, name in enumerate(names):
        rows_of = GLYPHS[name]
        first, last = used_columns(rows_of)
        cx, cy = (index % PER_ROW) * CELL_W, (index // PER_ROW) * CELL_H
        for layer, colour, shift in ((0, SHADOW, 1), (1, INK, 0)):
            for r, row in enumerate(rows_of):
                for c in range(first, last + 1):
                    if row[c] != "#":
                        continue
                    for dy in range(DOT):
                        for dx in range(DOT):
                            put(cx + (c - first) * DOT + dx + shift, cy + 1 + r * DOT + dy + shift, colour)
        # The width covers the ink, its shadow and one clear column, so the advance spaces glyphs.
        width = (last - first + 1) * DOT + 2
        lines += ["[Letter%d]" % index, "ID=%d" % ord(name), "X=%d" % cx, "Y=%d" % cy,
                  "WidthSource=%d" % width, "HeightSource=%d" % CELL_H, "PaddingX=%d" % width,
                  "PaddingY=0", ""]
    # A blank has no picture: width 0 advances by PaddingX.
    lines += ["[Letter%d]" % len(names), "ID=32", "X=0", "Y=0", "WidthSource=0",
              "HeightSource=%d" % CELL_H, "PaddingX=%d" % SPACE_ADVANCE, "PaddingY=0"]
    write_text(os.path.join(folder, "game", "fonts", "messagebox.dat"), lines)
    write_png(os.path.join(folder, "game", "fonts", "messagebox.png"), page_w, page_h,
              lambda x, y: page[y * page_w + x])


def frame(w, h):
    """A dark translucent panel with a gold rim and a caption band."""
    def pixel(x, y):
        edge = min(x, y, w - 1 - x, h - 1 - y)
        if edge == 0:
            return (70, 50, 20, 255)
        if edge <= 2:
            return (200, 160, 80, 255)
        if edge == 3:
            return (70, 50, 20, 255)
        if y < 30:
            shade = 60 - y
            return (shade + 20, shade, shade // 2 + 20, 240)
        return (18, 22, 34, 225)
    return pixel


def low_life(w, h):
    """Clear in the middle, red towards the rim."""
    def pixel(x, y):
        u = (x + 0.5) / w * 2.0 - 1.0
        v = (y + 0.5) / h * 2.0 - 1.0
        d = (u * u + v * v) ** 0.5
        t = max(0.0, min(1.0, (d - 0.55) / 0.6))
        return (200, 10, 10, int(t * 230))
    return pixel


def put_label(pixels, w, h, label, colour, scale=2):
    """Writes a label in the 5 x 7 glyphs, centred, into a pixel list of w x h."""
    advance = 6 * scale
    width = len(label) * advance - scale
    left, top = (w - width) // 2, (h - 7 * scale) // 2
    for n, ch in enumerate(label):
        rows = GLYPHS.get(ch)
        if not rows:
            continue
        for r, row in enumerate(rows):
            for c, cell in enumerate(row):
                if cell != "#":
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        x, y = left + n * advance + c * scale + dx, top + r * scale + dy
                        if 0 <= x < w and 0 <= y < h:
                            pixels[y * w + x] = colour


def button(w, h, label, hover):
    """A rounded bronze plate with a pale label; the hover form is lighter with a brighter rim."""
    pixels = []
    for y in range(h):
        for x in range(w):
            dx = min(x, w - 1 - x)
            dy = min(y, h - 1 - y)
            if dx + dy < 3:
                pixels.append((0, 0, 0, 0))
            elif dx == 0 or dy == 0 or dx + dy == 3:
                pixels.append((240, 210, 120, 255) if hover else (150, 110, 50, 255))
            else:
                t = y / float(h)
                base = (120, 80, 30) if not hover else (170, 120, 50)
                k = 1.25 - 0.5 * t
                pixels.append(tuple(min(255, int(v * k)) for v in base) + (250,))
    put_label(pixels, w, h, label, (255, 250, 225, 255) if hover else (250, 230, 180, 255))
    return lambda x, y: pixels[y * w + x]


def bar(w, h, inner):
    def pixel(x, y):
        edge = min(x, y, w - 1 - x, h - 1 - y)
        if inner:
            t = x / float(max(1, w - 1))
            return (int(230 - 60 * t), int(160 - 100 * t), 40, 255)
        if edge == 0:
            return (200, 160, 80, 255)
        return (20, 16, 12, 230)
    return pixel


def divider(w, h):
    def pixel(x, y):
        d = abs(x - (w - 1) / 2.0)
        return (255, 240, 200, 255) if d < 1.5 else (255, 220, 150, 110) if d < 2.6 else (0, 0, 0, 0)
    return pixel


def die(w, h):
    pips = [(0.3, 0.3), (0.7, 0.3), (0.5, 0.5), (0.3, 0.7), (0.7, 0.7)]
    side = min(w, h) - 2
    ox, oy = (w - side) // 2, (h - side) // 2

    def pixel(x, y):
        u, v = (x - ox) / float(side), (y - oy) / float(side)
        if not (0 <= u < 1 and 0 <= v < 1):
            return (0, 0, 0, 0)
        for pu, pv in pips:
            if (u - pu) ** 2 + (v - pv) ** 2 < 0.011:
                return (160, 20, 20, 255)
        if min(u, v, 1 - u, 1 - v) < 0.06:
            return (90, 80, 70, 255)
        return (245, 240, 225, 255)
    return pixel


def title_piece(w, h, part):
    """The banner frame: a dark band with gold edges; the caps round off the ends."""
    def pixel(x, y):
        if part == "left":
            r = ((w - x) ** 2 + ((y - h / 2.0) * 0.9) ** 2) ** 0.5
            if x < w - 1 and r > w:
                return (0, 0, 0, 0)
        if part == "right":
            r = ((x + 1) ** 2 + ((y - h / 2.0) * 0.9) ** 2) ** 0.5
            if x > 0 and r > w:
                return (0, 0, 0, 0)
        if y in (0, h - 1) or y in (2, h - 3):
            return (220, 180, 90, 255)
        return (40, 20, 10, 220)
    return pixel


def number_font(folder, description, pages):
    """Digits and the minus sign at three times the block size, each page in its own ink with a
    dark outline; one description for every page."""
    names = "0123456789-"
    dot, cell_w, cell_h = 3, 19, 25
    page_w, page_h = cell_w * len(names), cell_h
    lines = ["; Combat numbers: digit cells in the page images.", "[Font]",
             "LineHeight=%d" % cell_h, "Count=%d" % len(names), "BaseY=0", ""]
    layout = []
    for index, name in enumerate(names):
        rows = GLYPHS[name]
        first, last = used_columns(rows)
        width = (last - first + 1) * dot + 2
        layout.append((index * cell_w, rows, first, last))
        lines += ["[Letter%d]" % index, "ID=%d" % ord(name), "X=%d" % (index * cell_w), "Y=0",
                  "WidthSource=%d" % (width + 2), "HeightSource=%d" % cell_h,
                  "PaddingX=%d" % (width + 2), "PaddingY=0", ""]
    write_text(os.path.join(folder, "image", "fonts", description), lines)
    for page, ink in pages:
        pixels = [(0, 0, 0, 0)] * (page_w * page_h)
        for cx, rows, first, last in layout:
            for layer, colour, grow in ((0, (30, 10, 0, 230), 1), (1, ink, 0)):
                for r, row in enumerate(rows):
                    for c in range(first, last + 1):
                        if row[c] != "#":
                            continue
                        for dy in range(-grow, dot + grow):
                            for dx in range(-grow, dot + grow):
                                x = cx + 2 + (c - first) * dot + dx
                                y = 2 + r * dot + dy
                                if 0 <= x < page_w and 0 <= y < page_h:
                                    pixels[y * page_w + x] = colour
        write_png(os.path.join(folder, "image", "fonts", page), page_w, page_h,
                  lambda x, y, p=pixels: p[y * page_w + x])


def boxes(folder):
    box = os.path.join(folder, "image", "ui", "messagebox")
    write_png(os.path.join(box, "background_normal.png"), 230, 161, frame(230, 161))
    write_png(os.path.join(box, "background_diceroll.png"), 295, 161, frame(295, 161))
    entry = os.path.join(folder, "game", "images", "ui", "messagebox")
    write_png(os.path.join(entry, "background_normal.png"), 241, 178, frame(241, 178))
    for name, label in (("btnyes", "YES"), ("btnno", "NO"), ("btnok", "OK"), ("btncancel", "CANCEL"),
                        ("btnroll", "ROLL"), ("btnpass", "PASS")):
        for suffix, hover in (("", False), ("_", True)):
            targets = [box] + ([entry] if name in ("btnok", "btncancel") else [])
            for target in targets:
                write_png(os.path.join(target, name + suffix + ".png"), 88, 35, button(88, 35, label, hover))
    write_png(os.path.join(box, "autoclosebar.png"), 52, 8, bar(52, 8, False))
    write_png(os.path.join(box, "autoclosebar_.png"), 50, 6, bar(50, 6, True))
    write_png(os.path.join(box, "autoclosediv.png"), 6, 16, divider(6, 16))
    write_png(os.path.join(folder, "image", "diceroll", "icon.png"), 39, 30, die(39, 30))
    write_png(os.path.join(folder, "game", "images", "ui", "box", "line_big.png"), 216, 1,
              lambda x, y: (200, 160, 80, 200))
    title = os.path.join(folder, "game", "images", "ui", "title")
    for part, w in (("left", 32), ("center", 4), ("right", 32)):
        write_png(os.path.join(title, part + ".png"), w, 44, title_piece(w, 44, part))
    number_font(folder, "font.dat", (("font1.png", (255, 214, 90, 255)), ("font2.png", (240, 60, 40, 255))))
    number_font(folder, "font3.dat", (("font3.png", (150, 210, 255, 255)),))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "data"
    font(folder)
    boxes(folder)
    window = os.path.join(folder, "image", "ui", "window")
    write_png(os.path.join(window, "window.png"), 365, 375, frame(365, 375))
    write_png(os.path.join(window, "window2.png"), 320, 374, frame(320, 374))
    write_png(os.path.join(folder, "image", "ui", "hud", "lowhpwarning.png"), 200, 150, low_life(200, 150))


if __name__ == "__main__":
    main()
