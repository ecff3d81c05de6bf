#!/usr/bin/env python3
"""Writes a small data-server tree under data/DataServer/: one account "sample" with its account
file, the record of its character "Orrin" (level 12, a sword and a shield carried) and its
warehouse (one potion stack and 2,500 gold), in the layouts the game server reads and writes.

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


def item_info(code, serial, checksum, name, count=0):
    """The start of an item's attribute block: serial, checksum, code, name and count."""
    info = bytearray(532)
    struct.pack_into("<i", info, 4, serial)
    struct.pack_into("<i", info, 16, checksum)
    struct.pack_into("<I", info, 24, code)
    info[28:28 + len(name)] = name.encode()
    struct.pack_into("<i", info, 72, count)
    struct.pack_into("<I", info, 492, 1600000000)  # made long ago
    return info


def record(name, account, level):
    head = bytearray(RECORD_ITEMS)
    struct.pack_into("<I8s", head, 4, 0x48470081, b"RC 1.52")
    info = 16
    head[info:info + len(name)] = name.encode()
    model = b"char\\tmABCD\\tmh\\tmh.ini"
    head[info + 32:info + 32 + len(model)] = model
    struct.pack_into("<iiiii", head, info + 160, 5001, 0, 128, 1, 0)  # serial, clan, kind, look, monster
    struct.pack_into("<ii", head, info + 180, 2, level)                 # class, level
    struct.pack_into("<iiiii", head, info + 188, 20, 15, 12, 18, 19)    # the five stats
    struct.pack_into("<hh", head, info + 292, 180, 180)                 # life
    struct.pack_into("<i", head, info + 316, 310000)                    # experience, low half
    struct.pack_into("<i", head, info + 324, 4200)                      # gold
    struct.pack_into("<h", head, info + 460, 1)
    game = 480
    # Version, field, camera, x and z (world units): the first town's start point, inside its stage,
    # so that a save made where he loads stands where the server accepts it.
    struct.pack_into("<iiiii", head, game, 152, 3, 0, 2596 * 256, -18738 * 256)
    struct.pack_into("<i", head, game + 120, 1700000000)                     # saved at
    head[game + 248:game + 248 + len(account)] = account.encode()
    entries = bytearray()
    items = [(0x01010100, 91001, 5551, "Short Sword"), (0x02010100, 91002, 5552, "Round Shield")]
    for slot, (code, serial, checksum, title) in enumerate(items):
        entry = struct.pack("<iiii", slot, 20 + 22 * slot, 20, 0) + item_info(code, serial, checksum, title)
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
    block[slot + 256:slot + 256 + 532] = item_info(0x04010100, 91003, 5553, "Small Tonic", 20)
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
