#!/usr/bin/env python3
"""Writes the sample effect data under data/effect/: the image sets and key animations of the
effect objects, the particle textures, the screen effect and the game-start model.

  imagedata/<set>.ini             an [IMAGE] set: Name names its numbered frames, Count how many
  imagedata/<set>/<frame>N.tga    the frames (32-bit TGA, white or tinted shapes on clear ground)
  animationdata/<anim>.ini        an [ANIMATION]: the set it shows (DataFile), the keys' frames,
                                  steps, blend values and, for the growing ones, sizes
  imagedata/particle/*.tga        the nine particle textures of the effect manager
  etc/flame.ini, etc/flame/*.tga  the screen effect: its [IMAGE] and [ANIMATION] in one file,
                                  four frames of a band of flames
  objanimationdata/gamestart/     the game-start model: a ring of glowing panels that rises and
                                  widens, read through its [3DANIMATION] file

The sets are the ones the hit, critical-hit (both of the load list), level-up, potion, gas, blood,
dust, light and warp effects and the forest's night motes use, and the bands of the shields,
sweeps and stun marks with the power rings' sparks.
Run once when the pictures change; the outputs are committed.
Usage: tools/make_effect_images.py [data folder]
"""
import math
import os
import sys

from make_sample_models import TICKS, material_list, mesh_block, node_tm, scene
from make_settings_images import Picture
from sample_files import write_text

CLEAR = (0, 0, 0, 0)


def shade(w, h, paint):
    """A picture whose pixel (x, y) is paint(u, v) with u, v in -1..1 from the centre."""
    p = Picture(w, h, CLEAR)
    for y in range(h):
        for x in range(w):
            u = (x + 0.5) / w * 2 - 1
            v = (y + 0.5) / h * 2 - 1
            p.px[y * w + x] = paint(u, v)
    return p


def rgba(colour, strength):
    """A colour at a strength 0..1: faded in both colour and alpha, so it reads the same under
    the additive and the alpha blends."""
    s = max(0.0, min(1.0, strength))
    r, g, b = colour
    return (int(r * s), int(g * s), int(b * s), int(255 * s))


def glow(colour, reach=1.0, power=2.0):
    return lambda u, v: rgba(colour, max(0.0, 1.0 - math.hypot(u, v) / reach) ** power)


def star(colour, arms, reach, thin):
    """A burst of arms around a bright core."""
    def paint(u, v):
        d = math.hypot(u, v)
        a = math.atan2(v, u)
        ray = max(0.0, math.cos(a * arms / 2.0)) ** thin * max(0.0, 1.0 - d / reach)
        core = max(0.0, 1.0 - d / (reach * 0.35))
        return rgba(colour, min(1.0, ray + core))
    return paint


def ring(colour, radius, width):
    return lambda u, v: rgba(colour, max(0.0, 1.0 - abs(math.hypot(u, v) - radius) / width))


def splash(colour, seed):
    """A blot with uneven lobes."""
    def paint(u, v):
        a = math.atan2(v, u)
        edge = 0.55 + 0.2 * math.sin(a * 5 + seed) + 0.1 * math.sin(a * 3 - seed)
        return rgba(colour, max(0.0, 1.0 - math.hypot(u, v) / edge) ** 0.8)
    return paint


def streak(colour):
    """A thin upright streak, bright at the top (the head of a flyer)."""
    return lambda u, v: rgba(colour, max(0.0, 1.0 - abs(u) * 4) * (1.0 - (v + 1) / 2) ** 0.7)


def arc(colour, side):
    """Half of a ring, opening to the left (side -1) or the right (1)."""
    def paint(u, v):
        if u * side < -0.1:
            return CLEAR
        return rgba(colour, max(0.0, 1.0 - abs(math.hypot(u * 0.6, v) - 0.55) / 0.2))
    return paint


def flames(frame):
    """A band of flames licking upward, moved a little in each frame; tiles across."""
    def paint(u, v):
        x = (u + 1) / 2
        height = 0.45 + 0.25 * math.sin(2 * math.pi * (x * 3 + frame * 0.25)) + \
            0.15 * math.sin(2 * math.pi * (x * 7 - frame * 0.5))
        up = (1 - v) / 2  # 0 at the bottom, 1 at the top
        s = max(0.0, 1.0 - up / max(height, 0.05))
        return rgba((255, int(90 + 150 * s), int(30 * s)), s ** 0.8)
    return paint


def band(colour, bright):
    """A strip across its width (v), brightest along its middle: the ribbon bands' look."""
    return lambda u, v: rgba(colour, bright * max(0.0, 1.0 - abs(v)) ** 1.5)


GOLD = (255, 210, 90)
BLUE = (120, 180, 255)
WHITE = (255, 255, 255)

# Image sets: file stem, frame stem, size, frame painters.
IMAGE_SETS = [
    ("Hit1", "hit", 32, [star((255, 250, 210), 4, r, 6) for r in (0.5, 0.75, 0.95, 1.0)]),
    ("Hit21", "crit", 32, [star((255, 120, 60), 6, r, 4) for r in (0.55, 0.8, 1.0, 1.0)]),
    ("Hit22", "crit", 32, [ring((255, 200, 120), r, 0.18) for r in (0.3, 0.55, 0.75, 0.9)]),
    ("LevelUp1Left", "left", 32, [arc(GOLD, -1), arc((255, 240, 160), -1)]),
    ("LevelUp1Right", "right", 32, [arc(GOLD, 1), arc((255, 240, 160), 1)]),
    ("LevelUpParticle1", "spark", 16, [star(GOLD, 4, 1.0, 8), glow(GOLD, 0.8)]),
    ("LevelUp", "ring", 64, [ring(GOLD, 0.7, 0.25), ring((255, 240, 160), 0.75, 0.2)]),
    ("Blood1", "blood", 32, [splash((180, 20, 20), s) for s in (0.0, 1.3, 2.6)]),
    ("dust1", "dust", 32, [splash((170, 150, 120), s) for s in (0.5, 1.5, 2.5)]),
    ("Light1", "light", 32, [glow(WHITE, 1.0, 1.5)]),
    ("Return1", "beam", 16, [streak(BLUE)]),
    ("ReturnParticle1", "spark", 16, [star(BLUE, 4, 1.0, 8), glow(BLUE, 0.8)]),
    ("Potion1", "drop", 16, [star((255, 70, 60), 4, 1.0, 8), glow((255, 70, 60), 0.8)]),
    ("Potion2", "drop", 16, [star((80, 130, 255), 4, 1.0, 8), glow((80, 130, 255), 0.8)]),
    ("Potion3", "drop", 16, [star((120, 255, 110), 4, 1.0, 8), glow((120, 255, 110), 0.8)]),
    ("Bandi1", "band", 16, [glow((200, 255, 140), 0.9, 1.5), glow((240, 255, 190), 0.7, 1.5)]),
    ("Gas1", "gas", 32, [splash((110, 190, 90), s) for s in (0.4, 1.4, 2.4)]),
    ("Shield1", "band", 32, [band((160, 220, 255), b) for b in (1.0, 0.8)]),
    ("Shield2", "spark", 16, [streak((200, 230, 255)), glow((200, 230, 255), 0.8)]),
    ("ShieldParticle1", "spark", 16, [star((200, 230, 255), 4, 1.0, 8), glow(WHITE, 0.8)]),
    ("SkillTornado", "band", 32, [band((255, 150, 90), b) for b in (1.0, 0.8)]),
    ("SkillTornado2", "band", 32, [band((140, 170, 255), b) for b in (1.0, 0.8)]),
    ("ContinueStun", "band", 32, [band((255, 240, 120), b) for b in (1.0, 0.7)]),
    ("Power1", "ring", 32, [ring((255, 160, 60), r, 0.2) for r in (0.4, 0.6, 0.8)]),
    ("Power2", "ring", 32, [ring((120, 160, 255), r, 0.2) for r in (0.4, 0.6, 0.8)]),
    ("FireParticle1", "fire", 16, [glow((255, 140, 40), 1.0, 1.4), glow((255, 90, 30), 0.8, 1.4)]),
    ("FireParticle2", "fire", 16, [glow((120, 160, 255), 1.0, 1.4), glow((80, 110, 255), 0.8, 1.4)]),
    ("PhysicalAbsorbParticle2", "spark", 16, [star(BLUE, 4, 1.0, 8), glow(BLUE, 0.8)]),
]

# Animations: file stem, image set, start blend, blend type (0 colour, 1 alpha, 2 lamp, 3 shadow),
# then the keys' frames, steps and blend values, and the sizes of the ones that grow.
ANIMATIONS = [
    ("NormalHit1", "Hit1", 255, 2, [0, 1, 2, 3], [3, 3, 4, 4], [255, 240, 180, 0], [22, 30, 36, 40]),
    ("CriticalHit1", "Hit21", 255, 2, [0, 1, 2, 3], [3, 3, 4, 5], [255, 245, 200, 0], [34, 44, 52, 56]),
    ("LevelUp1Left", "LevelUp1Left", 0, 2, [0, 1, 0, 1, 0], [8, 8, 8, 8, 12], [255, 255, 255, 200, 0], None),
    ("LevelUp1Right", "LevelUp1Right", 0, 2, [0, 1, 0, 1, 0], [8, 8, 8, 8, 12], [255, 255, 255, 200, 0], None),
    ("LevelUpParticle1", "LevelUpParticle1", 255, 2, [0, 1, 0, 1], [4, 4, 4, 4], [255, 200, 255, 0], None),
    ("LevelUpLight1", "Light1", 0, 2, [0, 0, 0], [10, 30, 20], [200, 160, 0], None),
    ("LevelUp", "LevelUp", 0, 2, [0, 1, 0, 1], [6, 6, 6, 10], [255, 255, 200, 0], [20, 30, 34, 36]),
    ("Blood1", "Blood1", 255, 1, [0, 1, 2], [3, 4, 6], [255, 200, 0], [6, 9, 10]),
    ("dust1", "dust1", 0, 1, [0, 1, 2], [6, 8, 12], [180, 120, 0], None),
    ("Light1", "Light1", 0, 2, [0, 0], [4, 12], [220, 0], None),
    ("ReturnParticle1", "ReturnParticle1", 220, 2, [0, 1, 0, 1], [3, 3, 3, 3], [255, 220, 255, 0], None),
    ("Return1", "Return1", 0, 2, [0, 0, 0], [10, 20, 10], [255, 255, 0], None),
    ("CriticalHit21", "Hit21", 255, 2, [0, 1, 2, 3], [2, 2, 3, 3], [255, 220, 160, 0], [14, 20, 24, 26]),
    ("CriticalHit22", "Hit22", 255, 2, [0, 1, 2, 3], [2, 2, 3, 4], [255, 230, 170, 0], [16, 22, 28, 32]),
    ("Potion1", "Potion1", 255, 2, [0, 1, 0, 1], [4, 4, 4, 6], [255, 220, 200, 0], None),
    ("Potion2", "Potion2", 255, 2, [0, 1, 0, 1], [4, 4, 4, 6], [255, 220, 200, 0], None),
    ("Potion3", "Potion3", 255, 2, [0, 1, 0, 1], [4, 4, 4, 6], [255, 220, 200, 0], None),
    ("Bandi1", "Bandi1", 200, 2, [0, 1, 0, 1], [6, 6, 6, 6], [255, 190, 255, 0], None),
    ("Gas1", "Gas1", 0, 1, [0, 1, 2], [6, 8, 12], [200, 140, 0], None),
    ("Shield1", "Shield1", 200, 2, [0, 1, 0, 1], [6, 6, 6, 6], [255, 255, 255, 0], None),
    ("Shield2", "Shield2", 255, 2, [0, 1, 0, 1], [4, 4, 4, 6], [255, 220, 200, 0], None),
    ("ShieldParticle1", "ShieldParticle1", 255, 2, [0, 1, 0, 1], [3, 3, 3, 3], [255, 220, 255, 0], [8, 10, 8, 6]),
    ("SkillTornado", "SkillTornado", 200, 2, [0, 1, 0, 1], [4, 4, 4, 4], [255, 255, 255, 0], None),
    ("SkillTornado2", "SkillTornado2", 200, 2, [0, 1, 0, 1], [4, 4, 4, 4], [255, 255, 255, 0], None),
    ("ContinueStun", "ContinueStun", 200, 2, [0, 1, 0, 1], [5, 5, 5, 5], [255, 255, 255, 0], None),
    ("Power1", "Power1", 255, 2, [0, 1, 2, 1, 2], [6, 6, 6, 6, 10], [255, 255, 255, 220, 0], [20, 30, 36, 38, 40]),
    ("Power2", "Power2", 255, 2, [0, 1, 2, 1, 2], [6, 6, 6, 6, 10], [255, 255, 255, 220, 0], [20, 30, 36, 38, 40]),
    ("FireParticle1", "FireParticle1", 255, 2, [0, 1, 0, 1], [3, 3, 3, 4], [255, 220, 180, 0], None),
    ("FireParticle2", "FireParticle2", 255, 2, [0, 1, 0, 1], [3, 3, 3, 4], [255, 220, 180, 0], None),
    ("PhysicalAbsorbParticle2", "PhysicalAbsorbParticle2", 220, 2, [0, 1, 0, 1], [3, 3, 3, 3],
     [255, 220, 255, 0], None),
]

# The effect manager's particle textures: file name, painter.
PARTICLES = [
    ("dust.tga", glow((220, 210, 190), 1.0, 1.2)),
    ("bubble.tga", ring((200, 230, 255), 0.75, 0.25)),
    ("red.tga", glow((255, 60, 40), 1.0, 2.0)),
    ("blue.tga", glow((60, 120, 255), 1.0, 2.0)),
    ("cc.tga", glow(WHITE, 1.0, 2.5)),
    ("fire.tga", glow((255, 140, 40), 1.0, 1.6)),
    ("flare.tga", star(WHITE, 4, 1.0, 10)),
    ("bkh0.tga", glow((40, 40, 40), 1.0, 1.0)),
    ("red_qvximsi.tga", glow((90, 10, 10), 1.0, 1.0)),
]


def ini(path, section, pairs):
    write_text(path, ["[%s]" % section] + ["%s=%s" % (k, v) for k, v in pairs])


def write_picture(path, picture):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(picture.tga())


def listed(values):
    return ",".join(str(v) for v in values)


def write_image_sets(root):
    for stem, frame, size, painters in IMAGE_SETS:
        folder = os.path.join(root, "imagedata", stem.lower())
        for i, paint in enumerate(painters):
            write_picture(os.path.join(folder, "%s%d.tga" % (frame, i + 1)), shade(size, size, paint))
        ini(os.path.join(root, "imagedata", stem.lower() + ".ini"), "IMAGE",
            [("Name", "Effect\\ImageData\\%s\\%s.tga" % (stem, frame)), ("Count", len(painters))])


def write_animations(root):
    for stem, image_set, start, blend_type, images, delays, blends, sizes in ANIMATIONS:
        pairs = [("DataFile", image_set + ".ini"), ("StartBlendValue", start), ("BlendType", blend_type),
                 ("ImageNum", listed(images)), ("Delay", listed(delays)), ("BlendValue", listed(blends))]
        if sizes:
            pairs.append(("Size", listed(sizes)))
        ini(os.path.join(root, "animationdata", stem.lower() + ".ini"), "ANIMATION", pairs)


def write_particles(root):
    for name, paint in PARTICLES:
        write_picture(os.path.join(root, "imagedata", "particle", name), shade(32, 32, paint))


def write_flame(root):
    for i in range(4):
        write_picture(os.path.join(root, "etc", "flame", "flame%d.tga" % (i + 1)), shade(128, 64, flames(i)))
    write_text(os.path.join(root, "etc", "flame.ini"), [
        "[IMAGE]", "Name=Effect\\Etc\\Flame\\flame.tga", "Count=4", "",
        "[ANIMATION]", "DataFile=Flame.ini", "StartBlendValue=255", "BlendType=1",
        "ImageNum=0,1,2,3", "Delay=3,3,3,3", "BlendValue=255,255,255,255"])


def write_game_start(root):
    """Twelve upright panels on a circle, glowing upward from the ground."""
    folder = os.path.join(root, "objanimationdata", "gamestart")
    write_picture(os.path.join(folder, "gamestart1.tga"),
                  shade(16, 64, lambda u, v: rgba((150, 210, 255), (v + 1) / 2 * (1.0 - abs(u) ** 4))))
    panels, radius, height = 12, 24.0, 40.0
    verts, faces, tverts, tfaces = [], [], [], []
    for k in range(panels):
        a0, a1 = 2 * math.pi * k / panels, 2 * math.pi * (k + 1) / panels
        base = len(verts)
        for a in (a0, a1):
            verts += [(radius * math.cos(a), radius * math.sin(a), 0.0),
                      (radius * math.cos(a), radius * math.sin(a), height)]
        tverts += [(0.0, 0.0), (0.0, 1.0), (1.0, 0.0), (1.0, 1.0)]
        faces += [(base, base + 2, base + 3), (base, base + 3, base + 1)]
        tfaces += [(base, base + 2, base + 3), (base, base + 3, base + 1)]
    last = 150
    lines = []
    scene(lines, "gamestart1.ase", last)
    material_list(lines, "gamestart_glow", "gamestart1.tga")
    lines += ["*GEOMOBJECT {", '\t*NODE_NAME "ring"']
    node_tm(lines, "ring", (0.0, 0.0, 0.0), 1)
    mesh_block(lines, verts, faces, tverts, tfaces, [0] * len(faces))
    # The ring rises out of the ground around the player and widens as it climbs.
    rise = [(0, -height), (50, -height * 0.3), (100, 0.0), (last, height * 0.4)]
    widen = [(0, 0.7), (50, 0.9), (100, 1.1), (last, 1.4)]
    lines += ["\t*TM_ANIMATION {", '\t\t*NODE_NAME "ring"', "\t\t*CONTROL_POS_TRACK {"]
    lines += ["\t\t\t*CONTROL_POS_SAMPLE %d\t0.0000\t0.0000\t%.4f" % (f * TICKS, z) for f, z in rise]
    lines += ["\t\t}", "\t\t*CONTROL_SCALE_TRACK {"]
    lines += ["\t\t\t*CONTROL_SCALE_SAMPLE %d\t%.4f\t%.4f\t1.0000\t0.0000\t0.0000\t0.0000\t0.0000" %
              (f * TICKS, k, k) for f, k in widen]
    lines += ["\t\t}", "\t}"]
    lines += ["\t*MATERIAL_REF 0", "}"]
    write_text(os.path.join(folder, "gamestart1.ase"), lines)
    ini(os.path.join(folder, "gamestart1.ini"), "3DANIMATION",
        [("DataName", "Effect\\ObjAnimationData\\GameStart\\GameStart1.ase"), ("AnimationEnd", last)])


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    root = os.path.join(data, "effect")
    write_image_sets(root)
    write_animations(root)
    write_particles(root)
    write_flame(root)
    write_game_start(root)


if __name__ == "__main__":
    main()
