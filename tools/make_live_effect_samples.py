#!/usr/bin/env python3
"""Writes the sample files of the live effects (the effect resource registry scans
data/effect/assaeffect/ with its subfolders) and the effect master's spark images:

  data/effect/assaeffect/flare.tga              a soft horizontal flare (the glows, crosses, bursts)
  data/effect/assaeffect/star01m_04.bmp         a violet four-pointed star (the weapon sparks)
  data/effect/assaeffect/star05m_02.bmp         a small violet glint (Holy Reflection's falling glints)
  data/effect/assaeffect/star01y_01.bmp ..04    a golden star in four numbered frames, its arms
                                                turning: a frame sequence for LoadEffectFrameTextures
  data/effect/assaeffect/star.tga, star_b.tga,  five-pointed stars in gold, blue, cyan and pink: the
    star_c.tga, star_p.tga                      rings of stars over a stunned character, by style
  data/effect/assaeffect/holyreflection/        Holy Reflection's models (a model folder: its
    2holyreflection.ase, flw.ase, mn.ase,       picture is their texture, not an effect image): the
    holy.bmp                                    halo over the head, the falling petals and the ring
                                                turning at the chest
  data/effect/assaeffect/spiritelemental/       a skeleton and the model it animates, in one "b_"
    b_mg3_spirite60.ase, spirit.bmp             file: bones "Bip01" and "Bip01 Head" (the bone the
                                                class reads), an orb bound to the head bone
  data/image/dovarada/effect/particle/          the effect master's yellow spark in four frames
    partyellow1.tga .. partyellow4.tga

The game finds them whatever the letter case of the names it asks for. The pictures are drawn light on black (the effects blend them additively) or with an alpha
channel (TGA). Run once when the samples change; the files are committed.
Usage: tools/make_live_effect_samples.py [data folder]
"""
import math
import os
import struct
import sys

from make_sample_models import bone_object, material_list, mesh_block, node_tm, scene, skin_meshes, \
    textured_boxes
from sample_files import write_bmp, write_text


def write_tga(path, w, h, pixel):
    """An uncompressed 32-bit TGA, top row first; pixel(x, y) gives (r, g, b, a)."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, w, h, 32, 8 | 0x20)
    data = bytearray()
    for y in range(h):
        for x in range(w):
            r, g, b, a = pixel(x, y)
            data += bytes((b, g, r, a))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(header + data)


def clamp(v):
    return max(0, min(255, int(round(v))))


def tinted(colour, v):
    return tuple(clamp(c * v) for c in colour)


def flare(x, y, w=64, h=16):
    dx = abs(x - (w - 1) / 2) / (w / 2)
    dy = abs(y - (h - 1) / 2) / (h / 2)
    v = max(0.0, 1.0 - dx) ** 1.5 * max(0.0, 1.0 - dy) ** 2
    core = max(0.0, 1.0 - math.hypot(dx * 4, dy)) ** 2
    a = min(1.0, v + core)
    return (255, 255, 255, clamp(255 * a))


def four_point_star(size, colour, turn=0.0, glow=1.0):
    """Two crossed arms and a round core, turned by `turn` radians, on black."""
    c = (size - 1) / 2

    def pixel(x, y):
        px, py = (x - c) / c, (y - c) / c
        ca, sa = math.cos(turn), math.sin(turn)
        u, v = px * ca + py * sa, -px * sa + py * ca
        arms = max(max(0.0, 1.0 - abs(u)) * max(0.0, 1.0 - abs(v) * 7),
                   max(0.0, 1.0 - abs(v)) * max(0.0, 1.0 - abs(u) * 7))
        core = max(0.0, 1.0 - math.hypot(u, v) * 2.2) * glow
        return tinted(colour, min(1.0, arms + core))
    return pixel


def glint(size, colour):
    c = (size - 1) / 2

    def pixel(x, y):
        d = math.hypot(x - c, y - c) / c
        return tinted(colour, max(0.0, 1.0 - d) ** 1.8)
    return pixel


def five_point_star(size, colour):
    """A filled five-pointed star with a soft rim, in an alpha channel."""
    c = (size - 1) / 2
    outer, inner = c * 0.95, c * 0.42

    def inside(px, py):
        a = math.atan2(px, -py) % (2 * math.pi / 5)
        a = abs(a - math.pi / 5) / (math.pi / 5)  # 0 at a point, 1 between two
        limit = inner + (outer - inner) * (1 - a)
        return math.hypot(px, py) <= limit

    def pixel(x, y):
        hits = sum(inside(x - c + sx, y - c + sy) for sx in (-0.25, 0.25) for sy in (-0.25, 0.25))
        centre = 1.0 - min(1.0, math.hypot(x - c, y - c) / c)
        r, g, b = (clamp(k * (0.75 + 0.25 * centre) + 255 * 0.25 * centre) for k in colour)
        return (r, g, b, clamp(255 * hits / 4))
    return pixel


def spark_frame(frame):
    """The yellow spark: a bright dot whose four rays grow and turn over four frames."""
    size, c = 16, 7.5

    def pixel(x, y):
        px, py = x - c, y - c
        turn = frame * math.pi / 8
        u = px * math.cos(turn) + py * math.sin(turn)
        v = -px * math.sin(turn) + py * math.cos(turn)
        reach = 0.55 + 0.15 * frame
        rays = max(max(0.0, 1.0 - abs(u) / (c * reach)) * max(0.0, 1.0 - abs(v)),
                   max(0.0, 1.0 - abs(v) / (c * reach)) * max(0.0, 1.0 - abs(u)))
        dot = max(0.0, 1.0 - math.hypot(px, py) / 3.5)
        a = min(1.0, rays + dot)
        return (255, clamp(200 + 55 * dot), clamp(60 + 160 * dot), clamp(255 * a))
    return size, pixel


# Texture cells (2 columns x 4 rows of 32 x 16) of the models' pictures.
HOLY_COLOURS = {(0, 0): (235, 225, 255), (1, 0): (200, 170, 255), (0, 1): (255, 235, 160), (1, 1): (255, 190, 240),
                (0, 2): (180, 200, 255), (1, 2): (255, 255, 255), (0, 3): (150, 120, 220), (1, 3): (230, 210, 255)}
SPIRIT_COLOURS = {(0, 0): (120, 220, 255), (1, 0): (60, 160, 240), (0, 1): (200, 245, 255), (1, 1): (40, 110, 200),
                  (0, 2): (90, 200, 230), (1, 2): (255, 255, 255), (0, 3): (30, 80, 160), (1, 3): (150, 230, 250)}


def cells_pixel(colours):
    def pixel(x, y):
        r, g, b = colours[(x // 32, y // 16)]
        edge = x % 32 in (0, 31) or y % 16 in (0, 15)
        return (r * 3 // 4, g * 3 // 4, b * 3 // 4) if edge else (r, g, b)
    return pixel


def ring_boxes(radius, count, half, height, cell):
    """Small boxes round a circle in the model's x-y plane (z up), at the height."""
    boxes = []
    for i in range(count):
        a = 2 * math.pi * i / count
        cx, cy = radius * math.cos(a), radius * math.sin(a)
        boxes.append(((cx - half, cy - half, height - half / 2), (cx + half, cy + half, height + half / 2), cell))
    return boxes


def write_rigid(path, material, bitmap, mesh, boxes):
    lines = []
    scene(lines, os.path.basename(path), 0)
    material_list(lines, material, bitmap)
    verts, faces, tverts, tfaces, _ = textured_boxes([(lo, hi) for lo, hi, _ in boxes], [c for _, _, c in boxes])
    lines += ["*GEOMOBJECT {", '\t*NODE_NAME "%s"' % mesh]
    node_tm(lines, mesh, (0.0, 0.0, 0.0), 1)
    mesh_block(lines, verts, faces, tverts, tfaces, [0] * len(faces))
    lines += ["\t*MATERIAL_REF 0", "}"]
    write_text(path, lines)


def write_boned(path, bitmap):
    """A root bone, a head bone above it and an orb of boxes bound to the head."""
    lines = []
    scene(lines, os.path.basename(path), 0)
    material_list(lines, "spirit", bitmap)
    bone_object(lines, "Bip01", None, (0.0, 0.0, 0.0), (0.5, 0.5, 0.5))
    bone_object(lines, "Bip01 Head", "Bip01", (0.0, 0.0, 8.0), (0.5, 0.5, 0.5))
    orb = [("spirit_core", "Bip01 Head", (-1.5, -1.5, 6.5), (1.5, 1.5, 9.5), (0, 0))]
    for i, (lo, hi) in enumerate([((-3.0, -0.4, 7.6), (3.0, 0.4, 8.4)), ((-0.4, -3.0, 7.6), (0.4, 3.0, 8.4))]):
        orb.append(("spirit_ring%d" % i, "Bip01 Head", lo, hi, (1, 0)))
    skin_meshes(lines, orb)
    write_text(path, lines)


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    out = os.path.join(data, "effect", "assaeffect")
    write_tga(os.path.join(out, "flare.tga"), 64, 16, flare)
    write_bmp(os.path.join(out, "star01m_04.bmp"), 32, 32, four_point_star(32, (220, 140, 255)))
    write_bmp(os.path.join(out, "star05m_02.bmp"), 16, 16, glint(16, (230, 170, 255)))
    for frame in range(4):
        write_bmp(os.path.join(out, "star01y_%02d.bmp" % (frame + 1)), 32, 32,
                  four_point_star(32, (255, 210, 90), turn=frame * math.pi / 8, glow=0.7 + 0.1 * frame))
    for name, colour in (("star.tga", (255, 215, 60)), ("star_b.tga", (90, 140, 255)),
                         ("star_c.tga", (80, 230, 230)), ("star_p.tga", (255, 120, 200))):
        write_tga(os.path.join(out, name), 32, 32, five_point_star(32, colour))

    holy = os.path.join(out, "holyreflection")
    write_bmp(os.path.join(holy, "holy.bmp"), 64, 64, cells_pixel(HOLY_COLOURS))
    # Sized against the sample hero (about 38 units tall): the halo hangs some 17 units over his
    # head, the ring turns at his chest, the petals fall about him.
    write_rigid(os.path.join(holy, "2holyreflection.ase"), "holy_halo", "holy.bmp", "halo",
                ring_boxes(10.0, 14, 1.6, 0.0, (0, 1)))
    write_rigid(os.path.join(holy, "flw.ase"), "holy_petal", "holy.bmp", "petal",
                [((-2.4, -0.6, -0.2), (2.4, 0.6, 0.2), (1, 1)), ((-0.6, -2.4, -0.2), (0.6, 2.4, 0.2), (1, 1))])
    write_rigid(os.path.join(holy, "mn.ase"), "holy_ring", "holy.bmp", "ring",
                ring_boxes(15.0, 18, 1.4, 0.0, (0, 0)) + ring_boxes(15.0, 9, 1.0, 3.0, (1, 0)))

    spirit = os.path.join(out, "spiritelemental")
    write_bmp(os.path.join(spirit, "spirit.bmp"), 64, 64, cells_pixel(SPIRIT_COLOURS))
    write_boned(os.path.join(spirit, "b_mg3_spirite60.ase"), "spirit.bmp")

    particle = os.path.join(data, "image", "dovarada", "effect", "particle")
    for frame in range(4):
        size, pixel = spark_frame(frame)
        write_tga(os.path.join(particle, "partyellow%d.tga" % (frame + 1)), size, size, pixel)


if __name__ == "__main__":
    main()
