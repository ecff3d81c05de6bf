#!/usr/bin/env python3
"""Writes a small data-server tree under data/DataServer/: one account "sample" with its account
file, the record of its character "Orrin" (a level-12 Mechanician of the first tribe, dressed in
the new-character figure of his class with its first face, standing on the town's square by its
first start point, a sword and a shield carried) and its warehouse (one potion stack and 2,500
gold), in the layouts the game server reads and writes.

    tools/make_data_server_samples.py [data folder]
"""

import os
import struct
import sys

MONEY_OFFSET = 2023          # warehouse money is stored with this added
BLOCK_SIZE = 394016          # the unpacked warehouse
SLOT_SIZE, PAGE_SLOTS = 788, 100
RECORD_ITEMS = 1776          # the first packed item entry of a record
ITEM_ENTRY = 548             # one record item before packing
# The town (field 3) and its default start point, in whole map units; the record keeps positions in
# 1/256 of a unit.
TOWN_FIELD, TOWN_X, TOWN_Z = 3, 2596, -18738
# The figure of a new Mechanician, which the selection screen and the game dress him from: the
# class's body and the head of its first face, both files the sample folder holds.
BODY_MODEL = b"char\\tmABCD\\a001.ini"
HEAD_MODEL = b"char\\tmABCD\\tmh-a01.inf"


def bucket(name):
    return sum(ord(c.upper()) for c in name) & 0xFF


def rle(data):
    """The run-length code: zero runs as 0x80 | n, other bytes in literal runs, behind the total."""
    out = bytearray()
    i = 0
    while i < len(data):
        j = i
        if data[i] == 0:
            while j < len(data) and data[j] == 0 and j - i < 127:
                j += 1
            out.append(0x80 | (j - i))
        else:
            while j < len(data) and data[j] != 0 and j - i < 127:
                j += 1
            out.append(j - i)
            out += data[i:j]
        i = j
    return struct.pack("<i", len(out) + 4) + bytes(out)


# The stretches of an item's attribute block that its checksum covers, in their order.
CHECKSUM_STRETCHES = [
    (24, 4), (28, 32), (60, 4), (64, 4), (76, 16), (100, 4), (120, 4), (124, 4),
    (128, 4), (104, 16), (132, 76), (244, 4), (248, 220), (224, 4), (228, 4), (232, 8),
    (220, 4), (240, 4), (496, 4), (500, 8), (508, 8), (520, 6), (526, 1), (527, 1),
]


def item_checksum(info, serial):
    """The game's item checksum: each covered byte, signed, times an odd weight drawn from its
    running position, which starts at the serial. The client drops an item whose checksum does not
    hold when it places the record's items, and its next save leaves it out."""
    total, position = 0, serial & 0xFFFFFFFF
    for offset, length in CHECKSUM_STRETCHES:
        for b in info[offset:offset + length]:
            weight = (position * 2654435761 + 1) & 0xFFFFFFFF
            total = (total + ((b - 256 if b > 127 else b) & 0xFFFFFFFF) * weight) & 0xFFFFFFFF
            position = (position + 1) & 0xFFFFFFFF
    return total - (1 << 32) if total >= 1 << 31 else total


def item_info(code, serial, name, count=0):
    """The start of an item's attribute block: serial, checksum, code, name and count."""
    info = bytearray(532)
    struct.pack_into("<i", info, 4, serial)
    struct.pack_into("<I", info, 24, code)
    info[28:28 + len(name)] = name.encode()
    struct.pack_into("<i", info, 72, count)
    struct.pack_into("<I", info, 492, 1600000000)  # made long ago
    struct.pack_into("<i", info, 16, item_checksum(info, serial))
    return info


def record(name, account, level):
    head = bytearray(RECORD_ITEMS)
    struct.pack_into("<I8s", head, 4, 0x48470081, b"RC 1.52")
    info = 16
    head[info:info + len(name)] = name.encode()
    head[info + 32:info + 32 + len(BODY_MODEL)] = BODY_MODEL
    head[info + 96:info + 96 + len(HEAD_MODEL)] = HEAD_MODEL
    struct.pack_into("<iiiii", head, info + 160, 5001, 0, 128, 1, 0)  # serial, clan, kind, look, monster
    struct.pack_into("<ii", head, info + 180, 2, level)                 # class, level
    struct.pack_into("<iiiii", head, info + 188, 20, 15, 12, 18, 19)    # the five stats
    struct.pack_into("<hh", head, info + 292, 180, 180)                 # life
    struct.pack_into("<i", head, info + 316, 310000)                    # experience, low half
    struct.pack_into("<i", head, info + 324, 4200)                      # gold
    # The Mechanician's row of the class table: the three class values (the second is the kind of his
    # mana) and the job code. The client sets them at its interface's start, but the record it then
    # restores is copied over them, so a record without them leaves him with no mana at all.
    struct.pack_into("<iii", head, info + 352, 2, 2, 2)
    struct.pack_into("<i", head, info + 376, 0x1)
    struct.pack_into("<h", head, info + 460, 1)
    game = 480
    # Version, field, camera, x and z (world units): the first town's start point, inside its stage,
    # so that a save made where he loads stands where the server accepts it.
    struct.pack_into("<iiiii", head, game, 152, TOWN_FIELD, 0, TOWN_X * 256, TOWN_Z * 256)
    struct.pack_into("<i", head, game + 120, 1700000000)                     # saved at
    head[game + 248:game + 248 + len(account)] = account.encode()
    entries = bytearray()
    items = [(0x01070100, 91001, "Rough Sword"), (0x02040100, 91002, "Round Shield")]
    for slot, (code, serial, title) in enumerate(items):
        entry = struct.pack("<iiii", slot, 20 + 22 * slot, 20, 0) + item_info(code, serial, title)
        assert len(entry) == ITEM_ENTRY
        entries += rle(entry)
    struct.pack_into("<iiii", head, 1760, 0, len(items), len(items), len(entries))
    struct.pack_into("<i", head, 0, RECORD_ITEMS + len(entries))
    data = bytes(head + entries)
    return data + bytes(max(0, 16384 - len(data)))  # a record file is written at least this long


def checksum(block):
    s = 0
    for i, b in enumerate(block):
        if b:
            s += (b - 256 if b > 127 else b) * (i + 1)
    s &= 0xFFFFFFFF
    return s - (1 << 32) if s >= 1 << 31 else s


def warehouse():
    block = bytearray(BLOCK_SIZE)
    slot = 0 * PAGE_SLOTS * SLOT_SIZE + 2 * SLOT_SIZE
    struct.pack_into("<I", block, slot, 0x04010100)
    struct.pack_into("<i", block, slot + 204, 1)  # in use
    block[slot + 256:slot + 256 + 532] = item_info(0x04010100, 91003, "Small Tonic", 20)
    struct.pack_into("<ihh", block, 394000, 2500 + MONEY_OFFSET, 20, 1000)
    packed = rle(bytes(block))
    header = struct.pack("<iIihhii20si", len(packed) + 288, 0x48470047, checksum(block), 5, 0, 0, 0, b"",
                         len(packed))
    return header + packed + bytes(240)


def account_file(account, names):
    data = bytearray(240)
    data[0:14] = b"VS_TAILID 1.10"
    data[16:16 + len(account)] = account.encode()
    for i, n in enumerate(names):
        data[48 + 32 * i:48 + 32 * i + len(n)] = n.encode()
    return bytes(data)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    root = os.path.join(sys.argv[1] if len(sys.argv) > 1 else "data", "DataServer")
    account, name = "sample", "Orrin"
    write(os.path.join(root, "userinfo", str(bucket(account)), account + ".dat"), account_file(account, [name]))
    write(os.path.join(root, "userdata", str(bucket(name)), name + ".dat"), record(name, account, 12))
    write(os.path.join(root, "warehouse", str(bucket(account)), account + ".war"), warehouse())


if __name__ == "__main__":
    main()
