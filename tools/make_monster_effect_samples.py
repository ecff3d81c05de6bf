#!/usr/bin/env python3
"""Writes the sample models the monsters' cast and hit effects show (the effect resource registry
finds them under data/effect/assaeffect/ by name, whatever the letter case):

  data/effect/assaeffect/monster/              a model folder (its picture is the models' texture)
    monster.bmp                                red and orange cells, light on black
    m_furyhead.ase                             the fury's head: a horned block that rises from the
                                               struck place
    m_fury-jin.ase                             the fury's circle: a ring of plates flat on the ground

They are sized against the sample monster (about 12 units across). Run once when the samples
change; the files are committed. Usage: tools/make_monster_effect_samples.py [data folder]
"""
import os
import sys

from make_live_effect_samples import cells_pixel, ring_boxes, write_rigid
from sample_files import write_bmp

COLOURS = {(0, 0): (255, 90, 50), (1, 0): (255, 170, 80), (0, 1): (200, 40, 30), (1, 1): (255, 220, 150),
           (0, 2): (150, 20, 20), (1, 2): (255, 130, 60), (0, 3): (255, 60, 40), (1, 3): (240, 200, 120)}


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    out = os.path.join(data, "effect", "assaeffect", "monster")
    write_bmp(os.path.join(out, "monster.bmp"), 64, 64, cells_pixel(COLOURS))
    head = [((-3.0, -3.0, 4.0), (3.0, 3.0, 10.0), (0, 0)),   # the skull
            ((-3.5, -1.0, 9.0), (-2.0, 1.0, 14.0), (1, 1)),  # the horns
            ((2.0, -1.0, 9.0), (3.5, 1.0, 14.0), (1, 1)),
            ((-1.5, -3.4, 6.0), (-0.5, -3.0, 7.0), (1, 0)),  # the eyes
            ((0.5, -3.4, 6.0), (1.5, -3.0, 7.0), (1, 0))]
    write_rigid(os.path.join(out, "m_furyhead.ase"), "fury_head", "monster.bmp", "head", head)
    write_rigid(os.path.join(out, "m_fury-jin.ase"), "fury_circle", "monster.bmp", "circle",
                ring_boxes(16.0, 16, 1.8, 0.2, (0, 1)) + ring_boxes(9.0, 8, 1.2, 0.2, (1, 2)))


if __name__ == "__main__":
    main()
