#!/usr/bin/env python3
"""Writes the sample companion birds under data/effect/objanimationdata/, each one ASE file that
carries its skeleton (a root bone "Bip01" with its animation) and its meshes bound to that bone:

  scouthawk/hawk-ani.ase        the scout hawk: it circles its owner, one lap every 60 frames,
  scouthawk/hawk.bmp            climbing in over the first 30 frames and away after frame 90
  falcon/falconani.ase          the falcon: 210 frames of wing beats and a slow bob, the whole
  falcon/falcon.bmp             of its arrival, hover, dive, return and landing
  goldenfalcon/g-falcon01.ase   the golden falcon's look over the falcon's skeleton
  goldenfalcon/goldfalcon.bmp

Run once when the birds change; the outputs are committed.
Usage: tools/make_bird_models.py [data folder]
"""
import math
import os
import sys

from make_sample_models import bone_object, cell_pixel, local_position, material_list, scene, skin_meshes
from sample_files import write_bmp, write_text

HAWK_LAST = 120
FALCON_LAST = 210
GOLDEN_LAST = 120
LAP = 60
RADIUS = 40.0
HEIGHT = 30.0

# Bones: name, parent, rest position, half size.
BIRD_BONES = [("Bip01", None, (0.0, 0.0, 0.0), (0.5, 0.5, 0.5))]

# Meshes: name, bone, box min, box max, texture cell: a body along +y, two wings and a tail.
BIRD_MESHES = [
    ("body", "Bip01", (-1.5, -4.0, -1.5), (1.5, 5.0, 1.5), (0, 0)),
    ("wing_l", "Bip01", (-10.0, -1.5, -0.3), (-1.5, 2.5, 0.3), (1, 0)),
    ("wing_r", "Bip01", (1.5, -1.5, -0.3), (10.0, 2.5, 0.3), (1, 0)),
    ("tail", "Bip01", (-1.2, -7.0, -0.2), (1.2, -4.0, 0.2), (0, 1)),
]


def colours(body, wing, tail):
    return {(0, 0): body, (1, 0): wing, (0, 1): tail, (1, 1): wing,
            (0, 2): body, (1, 2): body, (0, 3): body, (1, 3): body}


def hawk_path(frame):
    """The root's place and heading (degrees about z) at a frame: a climb onto the circle, the
    laps, and a climb away."""
    turn = 2 * math.pi * frame / LAP
    rise = min(1.0, frame / 30.0) if frame < 30 else (1.0 + (frame - 90) / 15.0 if frame > 90 else 1.0)
    pos = (RADIUS * math.cos(turn), RADIUS * math.sin(turn), HEIGHT * rise)
    return pos, math.degrees(turn)


def falcon_path(frame):
    """The falcon's root stays over its owner: a small bob with each wing beat."""
    return (0.0, 0.0, 1.5 * math.sin(2 * math.pi * frame / 20.0)), 0.0


def write_bird(path, material, bitmap, last, path_of):
    lines = []
    scene(lines, os.path.basename(path), last)
    material_list(lines, material, bitmap)
    for name, parent, pos, half in BIRD_BONES:
        pos_keys, rot_keys = [], []
        previous = 0.0
        for frame in range(0, last + 1, 2):
            at, heading = path_of(frame)
            local = local_position(name, BIRD_BONES)
            pos_keys.append((frame, tuple(local[k] + at[k] for k in range(3))))
            rot_keys.append((frame, (0.0, 0.0, 1.0), math.radians(heading - previous)))
            previous = heading
        bone_object(lines, name, parent, pos, half, (pos_keys, rot_keys))
    skin_meshes(lines, BIRD_MESHES)
    write_text(path, lines)


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    root = os.path.join(data, "effect", "objanimationdata")
    birds = [
        ("scouthawk", "hawk-ani.ase", "hawk_feathers", "hawk.bmp", HAWK_LAST, hawk_path,
         colours((120, 86, 52), (150, 112, 70), (90, 64, 40))),
        ("falcon", "falconani.ase", "falcon_feathers", "falcon.bmp", FALCON_LAST, falcon_path,
         colours((96, 96, 110), (130, 130, 150), (70, 70, 80))),
        ("goldenfalcon", "g-falcon01.ase", "golden_feathers", "goldfalcon.bmp", GOLDEN_LAST, falcon_path,
         colours((220, 180, 60), (250, 214, 90), (190, 150, 40))),
    ]
    for folder, model, material, bitmap, last, path_of, palette in birds:
        write_bird(os.path.join(root, folder, model), material, bitmap, last, path_of)
        write_bmp(os.path.join(root, folder, bitmap), 64, 64, cell_pixel(palette))


if __name__ == "__main__":
    main()
