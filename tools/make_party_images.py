#!/usr/bin/env python3
"""Writes the party window's sample pictures under data/image/party/:

  party_win.tga                       the panel's back (256 x 256; the clan chat page lies on it
                                      too) (run-length TGA)
  party_msg.tga                       the invite popup's box (170 x 63)
  ok1.bmp, ok2.bmp                    the popup's OK button, plain and lit (23 x 23)
  cancel1.bmp, cancel2.bmp            its X button (15 x 15)
  bar_red.bmp, bar_blue.bmp           a member's life bar, its back and its filled part (94 x 4)
  bt_*_.bmp, bt_*.bmp                 the tab page's buttons, plain ("_") and lit, at the size of
                                      their places on the page
  icon_p1_.bmp .. icon_p5.bmp         the party tab's five buttons (party chat, invite, leave,
                                      whisper, close)
  tip_p1.bmp .. tip_p5.bmp, tip_quest.bmp
                                      the tooltips of those five and of the quest tab's help
  check_.bmp, check.bmp               a name row's mark box, empty and marked (14 x 14)
  title-clan.bmp                      the clan page's title (120 x 22)
  close_.bmp, buttonexit.bmp          the clan page's close button, plain and lit (20 x 20)
  buttonchatting_.bmp, buttonchatting.bmp   the clan chat switch, plain and lit (20 x 20)
  chattng-icon-c.bmp                  the mark of the member a whisper goes to (16 x 16)
  buttonmike_.bmp, buttonmike.bmp     the voice-chat options button, plain and lit (20 x 20)
  mike-title.bmp, mike-line.bmp       the voice options' title (17 x 23) and rule (174 x 3)
  mike-onoffbox.bmp, mike-onoff.bmp   an option's box (14 x 14) and its mark (10 x 10)
  mike-updown.bmp, mike-btdown.bmp, mike-btup.bmp   the volume slider (135 x 16) and its arrows
  buttoninfo-clan2.bmp, buttoninfo-chatting.bmp, buttoninfo-5.bmp
                                      the tips of the voice, chat and exit buttons (76 x 27)

Flat shapes and the block font of make_widget_images.py (8-bit BMP; black is see-through).
Run once when the pictures change; the files are committed.
Usage: tools/make_party_images.py [data folder]
"""

from make_interface_images import Picture, image_folder, write_pictures

CLEAR = (0, 0, 0, 0)
PANEL = (22, 28, 44, 230)
PANEL_DARK = (12, 16, 28, 255)
EDGE = (150, 124, 70, 255)
EDGE_LIGHT = (214, 186, 112, 255)
TEXT = (236, 226, 190, 255)
TEXT_HOT = (255, 246, 200, 255)
BUTTON = (58, 70, 98, 255)
BUTTON_HOT = (92, 112, 156, 255)
LIFE_BACK = (160, 20, 20, 255)
LIFE = (40, 90, 230, 255)

# The tab page's buttons: name, size, caption ("" for a drawn arrow).
BUTTONS = [
    ("quest", 44, 16, "QUEST"), ("party", 44, 16, "PARTY"), ("friends", 52, 16, "FRIENDS"),
    ("clan", 26, 16, "CLAN"), ("up", 14, 14, ""), ("down", 14, 14, ""),
    ("running", 54, 16, "RUNNING"), ("giveup", 54, 16, "GIVE UP"), ("finished", 54, 16, "FINISHED"),
    ("close", 16, 16, "X"), ("help", 16, 16, "?"), ("recent", 54, 16, "RECENT"),
    ("friendlist", 54, 16, "FRIENDS"), ("deny", 54, 16, "DENY"), ("tofriends", 80, 16, "TO FRIENDS"),
    ("todeny", 70, 16, "TO DENY"), ("delete", 70, 16, "DELETE"),
]
# The party tab's five buttons (24 x 20) and their tooltips.
ICONS = [("C", "PARTY CHAT"), ("I", "INVITE"), ("L", "LEAVE"), ("W", "WHISPER"), ("X", "CLOSE")]


def panel():
    p = Picture(256, 256, PANEL)
    p.frame(0, 0, 256, 256, EDGE)
    p.frame(1, 1, 254, 254, EDGE_LIGHT)
    # The strip of the tab buttons and the list's well.
    p.rect(60, 2, 180, 20, PANEL_DARK)
    p.rect(58, 42, 184, 144, PANEL_DARK)
    p.frame(58, 42, 184, 144, EDGE)
    return p


def popup():
    p = Picture(170, 63, PANEL)
    p.frame(0, 0, 170, 63, EDGE)
    p.frame(1, 1, 168, 61, EDGE_LIGHT)
    return p


def button(w, h, caption, hot):
    p = Picture(w, h, CLEAR)
    p.bevel(0, 0, w, h, BUTTON_HOT if hot else BUTTON, EDGE_LIGHT, EDGE)
    if caption:
        p.text(caption, TEXT_HOT if hot else TEXT)
    return p


def arrow(w, h, up, hot):
    p = button(w, h, "", hot)
    c = TEXT_HOT if hot else TEXT
    for row in range(4):
        y = (h // 2 - 2 + row) if up else (h // 2 + 1 - row)
        p.rect(w // 2 - row, y, 2 * row + 1, 1, c)
    return p


def bar(colour):
    return Picture(94, 4, colour)


def tooltip(text):
    p = Picture(80, 20, CLEAR)
    p.bevel(0, 0, 80, 20, PANEL_DARK, EDGE_LIGHT, EDGE)
    p.text(text, TEXT)
    return p


def mark(marked):
    p = Picture(14, 14, CLEAR)
    p.bevel(0, 0, 14, 14, PANEL_DARK, EDGE, EDGE_LIGHT)
    if marked:
        p.rect(3, 3, 8, 8, TEXT_HOT)
    return p


def slider():
    p = Picture(135, 16, CLEAR)
    p.rect(4, 7, 127, 2, EDGE_LIGHT)
    for x in range(4, 132, 16):
        p.rect(x, 5, 1, 6, EDGE)
    return p


def wide_tip(text):
    p = Picture(76, 27, CLEAR)
    p.bevel(0, 0, 76, 27, PANEL_DARK, EDGE_LIGHT, EDGE)
    p.text(text, TEXT)
    return p


def clan_chat():
    """The clan page's buttons, the whisper mark and the voice-chat options."""
    out = {"party/title-clan.bmp": tooltip("CLAN"), "party/close_.bmp": button(20, 20, "X", False),
           "party/buttonexit.bmp": button(20, 20, "X", True), "party/chattng-icon-c.bmp": button(16, 16, "W", True),
           "party/mike-title.bmp": button(17, 23, "V", False), "party/mike-line.bmp": Picture(174, 3, EDGE_LIGHT),
           "party/mike-onoffbox.bmp": mark(False), "party/mike-onoff.bmp": Picture(10, 10, TEXT_HOT),
           "party/mike-updown.bmp": slider(), "party/mike-btdown.bmp": arrow(16, 16, False, True),
           "party/mike-btup.bmp": arrow(16, 16, True, True), "party/buttoninfo-clan2.bmp": wide_tip("VOICE"),
           "party/buttoninfo-chatting.bmp": wide_tip("CLAN CHAT"), "party/buttoninfo-5.bmp": wide_tip("CLOSE")}
    for lit, suffix in ((False, "_"), (True, "")):
        out["party/buttonchatting%s.bmp" % suffix] = button(20, 20, "C", lit)
        out["party/buttonmike%s.bmp" % suffix] = button(20, 20, "V", lit)
    return out


def pictures():
    out = {"party/party_win.tga": panel(), "party/party_msg.tga": popup(),
           "party/bar_red.bmp": bar(LIFE_BACK), "party/bar_blue.bmp": bar(LIFE),
           "party/check_.bmp": mark(False), "party/check.bmp": mark(True),
           "party/tip_quest.bmp": tooltip("QUEST TEXTS")}
    for lit, suffix in ((False, "1"), (True, "2")):
        out["party/ok%s.bmp" % suffix] = button(23, 23, "OK", lit)
        out["party/cancel%s.bmp" % suffix] = button(15, 15, "X", lit)
    for name, w, h, caption in BUTTONS:
        for lit, suffix in ((False, "_"), (True, "")):
            if name in ("up", "down"):
                picture = arrow(w, h, name == "up", lit)
            else:
                picture = button(w, h, caption, lit)
            out["party/bt_%s%s.bmp" % (name, suffix)] = picture
    for i, (letter, tip) in enumerate(ICONS, 1):
        out["party/icon_p%d_.bmp" % i] = button(24, 20, letter, False)
        out["party/icon_p%d.bmp" % i] = button(24, 20, letter, True)
        out["party/tip_p%d.bmp" % i] = tooltip(tip)
    out.update(clan_chat())
    return out


def main():
    write_pictures(image_folder(), pictures())


if __name__ == "__main__":
    main()
