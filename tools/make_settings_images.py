#!/usr/bin/env python3
"""Writes data/image/settings/*.tga: the settings window's panel, tabs, buttons, boxes, lists and
sliders, drawn from flat shapes and a small block font, as run-length TGA files (32-bit, top row
first) at the size the window draws each one, and the gear picture as a PNG.

Run once when the pictures change; the files are committed. Usage: tools/make_settings_images.py [dir]
"""
import os
import struct
import sys
import zlib

# A 5 x 7 block font for the labels (rows top to bottom, bit 4 is the left column).
FONT = {
    "A": [14, 17, 17, 31, 17, 17, 17], "B": [30, 17, 17, 30, 17, 17, 30], "C": [14, 17, 16, 16, 16, 17, 14],
    "D": [30, 17, 17, 17, 17, 17, 30], "E": [31, 16, 16, 30, 16, 16, 31], "F": [31, 16, 16, 30, 16, 16, 16],
    "G": [14, 17, 16, 23, 17, 17, 15], "H": [17, 17, 17, 31, 17, 17, 17], "I": [14, 4, 4, 4, 4, 4, 14],
    "K": [17, 18, 20, 24, 20, 18, 17], "L": [16, 16, 16, 16, 16, 16, 31], "M": [17, 27, 21, 21, 17, 17, 17],
    "N": [17, 25, 21, 19, 17, 17, 17], "O": [14, 17, 17, 17, 17, 17, 14], "P": [30, 17, 17, 30, 16, 16, 16],
    "R": [30, 17, 17, 30, 20, 18, 17], "S": [15, 16, 16, 14, 1, 1, 30], "T": [31, 4, 4, 4, 4, 4, 4],
    "U": [17, 17, 17, 17, 17, 17, 14], "V": [17, 17, 17, 17, 17, 10, 4], "X": [17, 17, 10, 4, 10, 17, 17],
    "Y": [17, 17, 10, 4, 4, 4, 4], " ": [0] * 7,
}

PANEL = (22, 30, 48, 240)
PANEL_EDGE = (90, 120, 170, 255)
BAR = (40, 58, 92, 255)
BAR_EDGE = (110, 150, 210, 255)
TEXT = (230, 220, 180, 255)
TEXT_HOT = (255, 250, 210, 255)
BUTTON = (52, 70, 104, 255)
BUTTON_HOT = (84, 112, 160, 255)
CLEAR = (0, 0, 0, 0)


class Picture:
    def __init__(self, w, h, fill=CLEAR):
        self.w, self.h = w, h
        self.px = [fill] * (w * h)

    def rect(self, x, y, w, h, c):
        for yy in range(max(0, y), min(self.h, y + h)):
            for xx in range(max(0, x), min(self.w, x + w)):
                self.px[yy * self.w + xx] = c

    def frame(self, x, y, w, h, c):
        self.rect(x, y, w, 1, c)
        self.rect(x, y + h - 1, w, 1, c)
        self.rect(x, y, 1, h, c)
        self.rect(x + w - 1, y, 1, h, c)

    def text(self, label, c, scale=1):
        """The label centred in the picture."""
        width = (len(label) * 6 - 1) * scale
        x0, y0 = (self.w - width) // 2, (self.h - 7 * scale) // 2
        for i, ch in enumerate(label):
            rows = FONT[ch]
            for r in range(7):
                for b in range(5):
                    if rows[r] >> (4 - b) & 1:
                        self.rect(x0 + (i * 6 + b) * scale, y0 + r * scale, scale, scale, c)

    def tga(self):
        out = bytearray(struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, self.w, self.h, 32, 0x28))
        for y in range(self.h):
            row = self.px[y * self.w:(y + 1) * self.w]
            x, n = 0, len(row)
            while x < n:
                run = 1
                while x + run < n and run < 128 and row[x + run] == row[x]:
                    run += 1
                if run >= 2:
                    r, g, b, a = row[x]
                    out += bytes([0x80 | (run - 1), b, g, r, a])
                    x += run
                    continue
                start = x
                x += 1
                while x < n and x - start < 128 and not (x + 1 < n and row[x + 1] == row[x]):
                    x += 1
                out.append(x - start - 1)
                for r, g, b, a in row[start:x]:
                    out += bytes([b, g, r, a])
        return bytes(out)

    def png(self):
        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for r, g, b, a in self.px[y * self.w:(y + 1) * self.w]:
                raw += bytes([r, g, b, a])
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def button(w, h, label, hot):
    p = Picture(w, h, BUTTON_HOT if hot else BUTTON)
    p.frame(0, 0, w, h, BAR_EDGE)
    p.text(label, TEXT_HOT if hot else TEXT)
    return p


def title(label):
    p = Picture(149, 11)
    p.text(label, TEXT)
    return p


def box(on):
    p = Picture(15, 15, (12, 16, 26, 255))
    p.frame(0, 0, 15, 15, BAR_EDGE)
    if on:
        p.rect(4, 4, 7, 7, (240, 200, 90, 255))
    return p


def combo(w, h, top, bottom, fill):
    p = Picture(w, h, fill)
    p.rect(0, 0, 1, h, BAR_EDGE)
    p.rect(w - 1, 0, 1, h, BAR_EDGE)
    if top:
        p.rect(0, 0, w, 1, BAR_EDGE)
    if bottom:
        p.rect(0, h - 1, w, 1, BAR_EDGE)
    return p


def pictures():
    window = Picture(561, 438, PANEL)
    window.frame(0, 0, 561, 438, PANEL_EDGE)
    window.frame(2, 2, 557, 434, PANEL_EDGE)
    dividers = Picture(542, 414)
    dividers.rect(120, 30, 1, 380, PANEL_EDGE)
    header = Picture(545, 33, BAR)
    header.rect(0, 32, 545, 1, BAR_EDGE)
    header.text("SETTINGS", TEXT, 2)
    header2 = Picture(410, 29, BAR)
    header2.frame(0, 0, 410, 29, BAR_EDGE)
    bar = Picture(187, 34)
    bar.rect(4, 15, 179, 4, BAR_EDGE)
    for i in range(9):
        bar.rect(10 + 21 * i, 11, 1, 12, TEXT)
    selector = Picture(23, 52)
    selector.rect(6, 8, 11, 36, (240, 200, 90, 255))
    selector.frame(6, 8, 11, 36, TEXT_HOT)
    gear = Picture(32, 32)
    for y in range(32):
        for x in range(32):
            d2 = (x - 15.5) ** 2 + (y - 15.5) ** 2
            teeth = (x // 4 + y // 4) % 2 == 0 and d2 < 15 ** 2
            if 6 ** 2 < d2 < 11 ** 2 or (teeth and d2 >= 11 ** 2):
                gear.px[y * 32 + x] = BAR_EDGE
    tabs = {"video": "VIDEO", "audio": "AUDIO", "general": "GENERAL", "auto": "POTIONS"}
    out = {
        "setting.tga": title("SETTINGS"),
        "window.tga": window,
        "dividers.tga": dividers,
        "header.tga": header,
        "header2.tga": header2,
        "graphics.tga": title("GRAPHICS"),
        "screen.tga": title("SCREEN"),
        "checkbox.tga": box(False),
        "checkbox_.tga": box(True),
        "combo_box.tga": combo(86, 26, True, True, (16, 22, 36, 255)),
        "combo_box_on.tga": combo(86, 26, True, True, (30, 42, 66, 255)),
        "combo_box_down1.tga": combo(86, 26, True, False, (30, 42, 66, 255)),
        "combo_box_down2.tga": combo(86, 24, False, False, (16, 22, 36, 255)),
        "combo_box_down3.tga": combo(86, 25, False, True, (16, 22, 36, 255)),
        "combo_box_down_select.tga": combo(86, 24, False, False, BUTTON_HOT),
        "combo_box_down_select_bottom.tga": combo(86, 25, False, True, BUTTON_HOT),
        "backgroundmusic.tga": title("BACKGROUND MUSIC"),
        "soundeffects.tga": title("SOUND EFFECTS"),
        "camera.tga": title("CAMERA"),
        "lootfilter.tga": title("LOOT FILTER"),
        "potionspot.tga": title("AUTO POTIONS"),
        "volumebar.tga": bar,
        "selector.tga": selector,
        "largegear.png": gear,
    }
    # The older option window's pictures, registered with these and not drawn: its tab at rest and
    # lit, and the lit help and close buttons (the lit save button is the one above).
    out["option.tga"] = button(120, 32, "OPTIONS", False)
    out["option_.tga"] = button(120, 32, "OPTIONS", True)
    out["help_.tga"] = button(79, 20, "HELP", True)
    out["close_.tga"] = button(79, 20, "CLOSE", True)
    for name, label in (("save", "SAVE"), ("reset", "RESET"), ("cancel", "CANCEL")):
        out[name + ".tga"] = button(79, 20, label, False)
        out[name + "_.tga"] = button(79, 20, label, True)
    for name, label in tabs.items():
        out[name + ".tga"] = button(120, 32, label, False)
        out[name + "_.tga"] = button(120, 32, label, True)
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "data/image/settings"
    os.makedirs(folder, exist_ok=True)
    for name, picture in pictures().items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(picture.png() if name.endswith(".png") else picture.tga())


if __name__ == "__main__":
    main()
