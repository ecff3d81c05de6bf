#!/usr/bin/env python3
"""Writes the start screens' sample data under data/startimage/ and data/cselect/: the login
screen's logos, panel and buttons, the character-selection frame, pages, buttons and class and
face pictures, the message-box and balloon skin, the loading pictures, the two small stages (the
opening's hill stage and the selection's torch-lit plaza) with their textures, and the opening's
camera flight and its two still props.

The pictures are flat shapes with block-letter labels, as run-length TGA files (32-bit, top row
first) at the size the screens draw each one; the stages are ASE text. Run once when they change;
the files are committed. Usage: tools/make_start_images.py [data folder]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_settings_images import FONT, Picture  # noqa: E402
from make_sample_stage import Mesh, ground, material, scene, write_bmp, write_text  # noqa: E402
from make_sample_models import cell_pixel, write_boxes_model  # noqa: E402

# Letters the settings pictures do not use.
FONT.update({"W": [17, 17, 17, 21, 21, 27, 17], "J": [7, 2, 2, 2, 2, 18, 12], "Z": [31, 1, 2, 4, 8, 16, 31],
             "Q": [14, 17, 17, 17, 21, 18, 13], "1": [4, 12, 4, 4, 4, 4, 14], "2": [14, 17, 1, 2, 4, 8, 31],
             "3": [30, 1, 1, 14, 1, 1, 30]})
# The small letters of the tribes' names, written as the game writes them ("Didudovov", "Didazo").
FONT.update({"a": [0, 0, 14, 1, 15, 17, 15], "d": [1, 1, 13, 19, 17, 17, 15], "i": [4, 0, 12, 4, 4, 4, 14],
             "o": [0, 0, 14, 17, 17, 17, 14], "u": [0, 0, 17, 17, 17, 19, 13], "v": [0, 0, 17, 17, 17, 10, 4],
             "z": [0, 0, 31, 2, 4, 8, 31]})

NIGHT = (18, 22, 40, 255)
GOLD = (230, 190, 90, 255)
GOLD_HOT = (255, 230, 140, 255)
PANEL = (28, 34, 58, 235)
EDGE = (120, 140, 190, 255)
TEXT = (235, 225, 190, 255)
CLEAR = (0, 0, 0, 0)


def label(p, text, colour, scale=1):
    p.text("".join(c for c in text.upper() if c in FONT), colour, scale)
    return p


def panel(w, h, text="", fill=PANEL, edge=EDGE, scale=1):
    p = Picture(w, h, fill)
    p.frame(0, 0, w, h, edge)
    if text:
        label(p, text, TEXT, scale)
    return p


def button(w, h, text, hot, inset=3):
    # Drawn inset pixels in from each side (3 by default): the screens set some buttons side by
    # side, a picture's width apart, and they would otherwise touch.
    fw = w - 2 * inset
    face = Picture(fw, h - 4, (70, 90, 140, 255) if hot else (44, 56, 92, 255))
    face.frame(0, 0, fw, h - 4, GOLD_HOT if hot else EDGE)
    label(face, text, GOLD_HOT if hot else TEXT)
    p = Picture(w, h, CLEAR)
    for y in range(h - 4):
        p.px[(y + 2) * w + inset:(y + 2) * w + w - inset] = face.px[y * fw:(y + 1) * fw]
    return p


def solid(w, h, colour):
    return Picture(w, h, colour)


def opening():
    out = {}
    logo = [panel(256, 256, "", (0, 0, 0, 0), (0, 0, 0, 0)) for _ in range(3)]
    # The title across the three top logo pieces.
    band = Picture(576, 256)
    band.rect(40, 90, 496, 80, (30, 36, 70, 200))
    band.frame(40, 90, 496, 80, GOLD)
    label_pic = Picture(496, 80)
    label(label_pic, "VERADUN", GOLD, 6)
    for y in range(80):
        for x in range(496):
            c = label_pic.px[y * 496 + x]
            if c[3]:
                band.px[(90 + y) * 576 + 40 + x] = c
    for i, (x, w) in enumerate(((0, 256), (256, 256), (512, 64))):
        p = Picture(w, 256)
        for y in range(256):
            p.px[y * w:(y + 1) * w] = band.px[y * 576 + x:y * 576 + x + w]
        out["gamelogo%d.tga" % (i + 1)] = p
    del logo
    # The panel under the title: two halves and the field box (100 rows, then the list header).
    for i in (4, 5):
        p = Picture(256, 256)
        x0 = 160 if i == 4 else 0
        w = 96
        p.rect(x0, 20, w, 130, PANEL)
        p.rect(x0, 20, w, 1, EDGE)
        p.rect(x0, 149, w, 1, EDGE)
        p.rect(x0 if i == 4 else x0 + w - 1, 20, 1, 130, EDGE)
        out["gamelogo%d.tga" % i] = p
    fields = Picture(128, 128, (0, 0, 0, 0))
    fields.rect(0, 0, 128, 100, PANEL)
    label_box = Picture(128, 12)
    label(label_box, "ACCOUNT", TEXT)
    fields.px[6 * 128:18 * 128] = label_box.px
    label(label_box := Picture(128, 12), "PASSWORD", TEXT)
    fields.px[56 * 128:68 * 128] = label_box.px
    fields.frame(8, 20, 112, 18, EDGE)
    fields.frame(8, 70, 112, 18, EDGE)
    fields.rect(0, 100, 128, 28, (50, 60, 100, 255))
    header = Picture(128, 28)
    label(header, "SERVERS", GOLD)
    for y in range(28):
        for x in range(128):
            if header.px[y * 128 + x][3]:
                fields.px[(100 + y) * 128 + x] = header.px[y * 128 + x]
    out["gamelogo6.tga"] = fields
    out["selectchanel.tga"] = label(Picture(128, 32, (50, 60, 100, 255)), "CHANNEL", GOLD)
    for name, text in (("s_login", "LOGIN"), ("s_new", "NEW"), ("s_exit", "EXIT")):
        out[name + "_.tga"] = button(64, 32, text, False)
        out[name + ".tga"] = button(64, 32, text, True)
    out["veradun_txt.tga"] = label(Picture(128, 32), "SAGA", GOLD_HOT, 2)
    return out


def char_select():
    out = {}
    edge = (150, 120, 70, 255)
    out["mainbox_l.tga"] = solid(8, 64, edge)
    out["mainbox_r.tga"] = solid(8, 64, edge)
    out["mainbox_t.tga"] = solid(64, 8, edge)
    out["mainbox_d.tga"] = solid(64, 8, edge)
    for i in range(1, 5):
        p = Picture(130, 64)
        p.rect(0, 0 if i <= 2 else 56, 130, 8, edge)
        p.rect(0 if i % 2 else 122, 0, 8, 64, edge)
        p.rect(0 if i % 2 else 104, 24, 26, 16, GOLD)
        out["mainbox_cn%d.tga" % i] = p
    title = Picture(256, 128)
    title.rect(40, 40, 176, 50, (40, 30, 20, 230))
    title.frame(40, 40, 176, 50, GOLD)
    out["title-box.tga"] = title
    strips = Picture(128, 120)
    for i, text in enumerate(("CHARACTERS", "TRIBE", "CLASS", "FACE AND NAME")):
        s = Picture(128, 30)
        label(s, text, GOLD_HOT)
        strips.px[i * 30 * 128:(i + 1) * 30 * 128] = s.px
    out["title-txt30.tga"] = strips
    out["mark_t.tga"] = panel(128, 128, "T", (40, 70, 120, 255), GOLD, 6)
    out["mark_m.tga"] = panel(128, 128, "M", (110, 40, 70, 255), GOLD, 6)
    # The tribes' titles under their marks, the names as the game gives them on the selection
    # screen's character panel.
    for name, tribe in (("t-tempscron.tga", "Didudovov"), ("t-didazo.tga", "Didazo")):
        title = Picture(128, 32)
        title.text(tribe, GOLD, 2)
        out[name] = title
    out["t-ex_tscr.tga"] = panel(256, 128, "PEOPLE OF THE HILLS")
    out["t-ex_mrin.tga"] = panel(256, 256, "PEOPLE OF THE MOOR")
    out["mark_box1.tga"] = panel(256, 256)
    out["mark_box2.tga"] = panel(32, 256)
    out["t_cls-box1.tga"] = panel(256, 256)
    out["t_cls-box2.tga"] = panel(32, 256)
    classes = {
        "t_cls-meca": "MECHANIC", "t_cls-ft": "FIGHTER", "t_cls-pkm": "PIKEMAN", "t_cls-ac": "ARCHER",
        "t_cls-assa": "ASSASSIN", "t_cls-ma": "MARTIAL", "t-cls-knt": "KNIGHT", "t_cls-atlt": "ATALANTA",
        "t_cls-prts": "PRIESTESS", "t_cls-mgc": "MAGICIAN", "t_cls-sha": "SHAMAN",
    }
    # The class labels stand 10 pixels left of their figures' boxes, 128 wide; at 800 x 600 the
    # outer figures stand so near the window's edges that a label as wide as its picture ran past
    # them: the label is drawn in the middle 96 pixels.
    for name, text in classes.items():
        out[name + "_.tga"] = button(128, 32, text, False, 16)
        out[name + ".tga"] = button(128, 32, text, True, 16)
        picture = name.replace("cls", "chr").replace("t-chr", "t_chr")
        out[picture + ".tga"] = panel(256, 256, text, (30, 40, 70, 220), GOLD, 2)
    # The big face box is opaque: the class figures stand behind it on this page, and the chosen
    # one's portrait is drawn in it.
    out["face_bigbox1.tga"] = panel(256, 256, "", (20, 24, 40, 255))
    out["face_bigbox2.tga"] = panel(256, 128, "", (20, 24, 40, 255))
    out["face_box_.tga"] = panel(128, 128, "", CLEAR, EDGE)
    out["face_box.tga"] = panel(128, 128, "", CLEAR, GOLD_HOT)
    out["face_box2.tga"] = panel(64, 16, "NAME", (40, 50, 80, 255))
    faces = []
    for slot in "ABC":
        for face in range(1, 4):
            faces.append(("tm%s%02d-01" % (slot.lower(), face), "tm%s%02d-02" % (slot.lower(), face)))
    for face in range(1, 4):
        faces.append(("tfd%02d-01" % face, "tfd%02d-02" % face))
        faces.append(("tfe%02d-a" % face, "tfe%02d-b" % face))
        faces.append(("tff%02d-a" % face, "tff%02d-b" % face))
    for i, (plain, lit) in enumerate(faces):
        tone = (90 + 12 * (i % 9), 70 + 8 * (i % 5), 60, 255)
        out[plain + ".tga"] = face_picture(tone, False)
        out[lit + ".tga"] = face_picture(tone, True)
    for name, text in (("bt_select", "SELECT"), ("bt_back", "BACK"), ("bt_exit", "EXIT"), ("bt_delet", "DELETE"),
                       ("bt-newchar", "NEW")):
        out[name + ".tga"] = button(128, 32, text, False)
    out["bt_ok.tga"] = button(64, 32, "OK", False)
    out["bt_cancel.tga"] = button(64, 32, "CANCEL", False)
    out["new_char.tga"] = label(Picture(256, 64, (40, 50, 90, 200)), "NEW CHARACTER", GOLD_HOT, 2)
    return out


def face_picture(tone, lit):
    p = Picture(128, 128)
    for y in range(128):
        for x in range(128):
            if (x - 64) ** 2 / 40 ** 2 + (y - 60) ** 2 / 50 ** 2 < 1:
                p.px[y * 128 + x] = tone
    p.rect(46, 50, 10, 6, (30, 20, 20, 255))
    p.rect(72, 50, 10, 6, (30, 20, 20, 255))
    p.rect(54, 84, 20, 4, (120, 50, 50, 255))
    if lit:
        p.frame(2, 2, 124, 124, GOLD_HOT)
    return p


def moryon():
    out = {}
    for name, text in (("lognight", "NIGHT"), ("logoat", "AT"), ("logopristess", "PRIEST"), ("logomegi", "MEGI")):
        out[name.replace("lognight", "logonight") + ".tga"] = panel(64, 64, text)
    stems = ("mma0", "mfb0", "mfc0", "mmd0", "mme0")
    for s, stem in enumerate(stems):
        for face in range(1, 4):
            tone = (100 + 20 * s, 80, 70 + 10 * face, 255)
            out["%s%d-a.tga" % (stem, face)] = face_picture(tone, False)
            out["%s%d-b.tga" % (stem, face)] = face_picture(tone, True)
    return out


def message_box():
    out = {}
    fill = (20, 26, 48, 220)
    edge = (140, 160, 210, 255)
    # Notice and confirm boxes, styles 0 and 1: corners 16x16, edges 6x16 and 16x14, fill 6x14.
    for name in ("messagebox0", "messagebox2", "messagebox6", "messagebox8", "messagebox00", "messagebox22",
                 "messagebox66", "messagebox88"):
        p = Picture(16, 16, fill)
        p.frame(0, 0, 16, 16, edge if len(name) == 11 else GOLD)
        out["normalbox/" + name + ".tga"] = p
    out["normalbox/messagebox1.tga"] = top_edge(6, 16, fill, edge, 0)
    out["normalbox/messagebox7.tga"] = top_edge(6, 16, fill, edge, 15)
    out["normalbox/messagebox3.tga"] = side_edge(16, 14, fill, edge, 0)
    out["normalbox/messagebox5.tga"] = side_edge(16, 14, fill, edge, 15)
    out["normalbox/messagebox4.tga"] = solid(6, 14, fill)
    # Balloon frames A, B and G and their highlight overlays: pieces 0..9 (no own fill for B, G).
    for prefix, colour in (("", edge), ("b", (200, 170, 100, 255)), ("g", (120, 200, 120, 255))):
        for overlay in (False, True):
            for piece in range(10):
                if piece == 4 and (overlay or prefix):
                    continue
                mark = ("a" if not prefix else "A") if overlay else ""
                name = "%smessagebox%s%03d" % (prefix.upper() if prefix else "", mark, piece)
                c = GOLD_HOT if overlay else colour
                out["chatbox/" + name.lower() + ".tga"] = balloon_piece(piece, fill, c, overlay)
    for i, name in enumerate(("clannamebox01", "clannamebox02", "clannamebox03")):
        out["clanbox/" + name + ".tga"] = solid(16, 14, (40, 80, 60, 230))
    for name in ("boxtopleft", "boxtopcenter", "boxtopright", "boxleft", "boxcenter", "boxright", "boxbottomleft",
                 "boxbottomcenter", "boxbottomright"):
        out["clanbox/" + name + ".tga"] = solid(16, 16, fill)
    for i in range(1, 4):
        out["bellabox/bella_%02d.tga" % i] = panel(32, 32, str(i) if str(i) in FONT else "", (90, 40, 90, 255))
    return out


def top_edge(w, h, fill, edge, row):
    p = Picture(w, h, fill)
    p.rect(0, row, w, 1, edge)
    return p


def side_edge(w, h, fill, edge, col):
    p = Picture(w, h, fill)
    p.rect(col, 0, 1, h, edge)
    return p


def balloon_piece(piece, fill, colour, overlay):
    p = Picture(16, 16, CLEAR if overlay else fill)
    if piece in (0, 1, 2):
        p.rect(0, 0, 16, 1, colour)
    if piece in (6, 7, 8):
        p.rect(0, 7, 16, 1, colour)
    if piece in (0, 3, 6):
        p.rect(0, 0, 1, 16, colour)
    if piece in (2, 5, 8):
        p.rect(15, 0, 1, 16, colour)
    if piece == 9:
        p = Picture(16, 16)
        for y in range(3, 16):
            for x in range(12):
                if abs(x - 6) <= (15 - y) // 2:
                    p.px[y * 16 + x] = fill
    return p


def login():
    return {
        "blackbox.tga": solid(32, 32, (0, 0, 0, 255)),
        "whitebox.tga": solid(32, 32, (255, 255, 255, 255)),
        "usercharacterinfo.tga": panel(256, 128, "", (24, 30, 50, 220), GOLD),
        "characterinfo.tga": panel(256, 128, "", (30, 40, 64, 220), GOLD),
    }


def stage(path, name, size, step, height, blocks, bitmap, block_bitmap):
    lines = []
    scene(lines, name, 0)
    lines += ["*MATERIAL_LIST {", "\t*MATERIAL_COUNT 2"]
    material(lines, 0, name.split(".")[0] + "_ground", bitmap, 1)
    material(lines, 1, name.split(".")[0] + "_stone", block_bitmap, 1)
    lines.append("}")
    xs = [-size + i * step for i in range(int(2 * size / step) + 1)]
    ground(lines, "ground", xs, xs, height, lambda x, z: 0, 0)
    for k, (x0, z0, x1, z1, y1) in enumerate(blocks):
        m = Mesh()
        m.block(x0, z0, x1, z1, -8.0, y1)
        m.write(lines, "block_%02d" % (k + 1), 1)
    write_text(path, lines)


def camera_track(path, last, pitch, keys):
    """The opening's camera flight: one camera whose position glides through keys (frame, x, y, z)
    while it looks along the scene's +y axis, turned down by pitch (radians). Base pose identity:
    the rotation samples alone give the camera's turn."""
    lines = []
    scene(lines, os.path.basename(path), last)
    lines += ["*CAMERAOBJECT {", '\t*NODE_NAME "opening_camera"', "\t*NODE_TM {",
              '\t\t*NODE_NAME "opening_camera"', "\t\t*TM_ROW0 1.0000 0.0000 0.0000",
              "\t\t*TM_ROW1 0.0000 1.0000 0.0000", "\t\t*TM_ROW2 0.0000 0.0000 1.0000",
              "\t\t*TM_ROW3 %.4f %.4f %.4f" % keys[0][1:], "\t}", "\t*TM_ANIMATION {", "\t\t*CONTROL_POS_TRACK {"]
    for frame, x, y, z in keys:
        lines.append("\t\t\t*CONTROL_POS_SAMPLE %d %.4f %.4f %.4f" % (frame * 160, x, y, z))
    lines += ["\t\t}", "\t\t*CONTROL_ROT_TRACK {", "\t\t\t*CONTROL_ROT_SAMPLE 0 1.0000 0.0000 0.0000 %.4f" % pitch,
              "\t\t}", "\t}", "}"]
    write_text(path, lines)


# The opening's two still props near the tower: a banner pole and a well (box, box, texture cell).
BANNER_BOXES = [((-1.0, -1.0, 0.0), (1.0, 1.0, 90.0), (1, 0)), ((1.0, -0.5, 60.0), (26.0, 0.5, 86.0), (0, 0))]
WELL_BOXES = [((-16.0, -16.0, 0.0), (16.0, 16.0, 14.0), (0, 1)), ((-14.0, -2.0, 14.0), (-11.0, 2.0, 40.0), (1, 0)),
              ((11.0, -2.0, 14.0), (14.0, 2.0, 40.0), (1, 0)), ((-16.0, -3.0, 40.0), (16.0, 3.0, 44.0), (1, 1))]
PROP_COLOURS = {(0, 0): (170, 40, 40), (1, 0): (110, 80, 50), (0, 1): (140, 140, 150), (1, 1): (90, 60, 40),
                (0, 2): (40, 40, 40), (1, 2): (40, 40, 40), (0, 3): (200, 200, 200), (1, 3): (200, 200, 200)}


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    folders = {
        os.path.join(data, "startimage", "opening"): opening(),
        os.path.join(data, "startimage", "login"): login(),
        os.path.join(data, "startimage", "login", "charselect"): char_select(),
        os.path.join(data, "startimage", "login", "moryon"): moryon(),
        os.path.join(data, "startimage", "messagebox"): message_box(),
    }
    for folder, pictures in folders.items():
        for name, picture in pictures.items():
            if picture is None:
                continue
            path = os.path.join(folder, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(picture.tga())
    # The face page's picture the selection loads beside its face boxes: a bordered panel that
    # says what it is for.
    face = panel(256, 128, "SELECT A FACE", (20, 24, 40, 255))
    write_bmp(os.path.join(data, "startimage", "login", "selectface.bmp"), 256, 128,
              lambda x, y: face.px[y * 256 + x][:3])
    loading = os.path.join(data, "startimage", "login", "loading")
    os.makedirs(loading, exist_ok=True)
    write_bmp(os.path.join(loading, "map.bmp"), 160, 120,
              lambda x, y: (30 + x // 4, 50 + y // 4, 90) if (x // 20 + y // 20) % 2 else (60, 80 + y // 3, 120))
    # The other loading pictures the selection may choose: the same checker, each in its own tint
    # and stripe count so a wrong choice shows.
    others = ["map-all-all", "map-all-mrin", "map-all-tscr", "map-ch-ac", "map-ch-at", "map-ch-ft", "map-ch-knight",
              "map-ch-meca", "map-ch-mg", "map-ch-pk", "map-ch-pt", "map-logo-rns2", "map-logo-rns", "map-sod",
              "map-tw-nvsc", "map-tw-pillai", "map-tw-rica", "map-user_001"]
    for k, name in enumerate(others):
        tint = ((k * 53) % 120, (k * 97) % 120, (k * 31) % 120)
        write_bmp(os.path.join(loading, name + ".bmp"), 80, 60,
                  lambda x, y, t=tint, n=k + 2: (60 + t[0], 60 + t[1], 60 + t[2]) if (x * n // 80) % 2
                  else (20 + t[0] // 2, 20 + t[1] // 2, 30 + t[2] // 2))

    # The opening's hills and a tower; the selection's plaza with a raised stage for the characters.
    hills = lambda x, z: 40.0 * ((x / 600.0) ** 2 + (z / 600.0) ** 2) if abs(x) + abs(z) > 300 else 0.0
    op = os.path.join(data, "startimage", "opening", "map")
    stage(os.path.join(op, "stage.ase"), "stage.ase", 1536.0, 256.0, hills,
          [(-60, -60, 60, 60, 180.0), (300, 200, 380, 280, 90.0), (-420, 260, -340, 340, 120.0)], "meadow.bmp",
          "tower.bmp")
    write_bmp(os.path.join(op, "meadow.bmp"), 32, 32, lambda x, y: (70 + (x * y) % 30, 120 + (x + y) % 40, 50))
    write_bmp(os.path.join(op, "tower.bmp"), 32, 32,
              lambda x, y: (90, 90, 100) if y % 8 == 0 or x % 16 == 0 else (150, 145, 140))
    # The flight: from the field's edge towards the tower, gently sinking.
    camera_track(os.path.join(data, "startimage", "opening", "opening_camera.ase"), 1100, 0.1571,
                 [(0, 0.0, -1350.0, 300.0), (472, 0.0, -900.0, 230.0), (1100, 0.0, -420.0, 190.0)])
    write_boxes_model(os.path.join(op, "st-ani02.ase"), "opening_prop", "props.bmp", "banner", BANNER_BOXES,
                      (-150.0, -150.0, 0.0))
    write_boxes_model(os.path.join(op, "st-ani03.ase"), "opening_prop", "props.bmp", "well", WELL_BOXES,
                      (160.0, -220.0, 0.0))
    write_bmp(os.path.join(op, "props.bmp"), 64, 64, cell_pixel(PROP_COLOURS))
    cs = os.path.join(data, "cselect")
    stage(os.path.join(cs, "login.ase"), "login.ase", 768.0, 256.0, lambda x, z: 0.0,
          # A low dais under the characters and two torch posts behind them, where the fires burn.
          [(-90, -125, 90, -65, 1.0), (-84, -162, -64, -140, 52.0), (64, -162, 84, -140, 52.0)], "flagstone.bmp",
          "torchstone.bmp")
    write_bmp(os.path.join(cs, "flagstone.bmp"), 32, 32,
              lambda x, y: (80, 80, 90) if x % 16 == 0 or y % 16 == 0 else (130 + (x * 7 + y) % 20, 125, 120))
    write_bmp(os.path.join(cs, "torchstone.bmp"), 32, 32, lambda x, y: (110, 90, 70))


if __name__ == "__main__":
    main()
