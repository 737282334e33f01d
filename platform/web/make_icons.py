#!/usr/bin/env python3
"""The home-screen icons as PNG (192 and 512 px, and a 512 px maskable one whose pan stays inside
the middle 80 % circle that every launcher's mask keeps): an egg in a pan on the game's cream,
drawn here with the standard library so the build needs no image tool.
    make_icons.py DIR [SIZE...]   writes DIR/icon-SIZE.png (default: 192 and 512, and the
                                  maskable one); the desktop package takes its 256 px icon here"""

import os
import struct
import sys
import zlib


def png(path, size, art=1.0):
    """art: the pan's size against the plain icon's (the rest of the square is cream)."""
    cream, pan, rim, white, yolk = (255, 248, 235), (70, 70, 78), (40, 40, 46), (250, 250, 250), (255, 170, 20)
    rows = bytearray()
    c = size / 2
    for y in range(size):
        rows.append(0)
        for x in range(size):
            dx, dy = (x + 0.5 - c) / art, (y + 0.5 - c) / art
            d = (dx * dx + dy * dy) ** 0.5
            colour = cream
            if d < size * 0.40:
                colour = rim
            if d < size * 0.36:
                colour = pan
            ex, ey = dx + size * 0.02, dy + size * 0.02
            if (ex / 0.27) ** 2 + (ey / 0.23) ** 2 < (size) ** 2:
                colour = white
            if ((dx + size * 0.02) ** 2 + (dy + size * 0.03) ** 2) ** 0.5 < size * 0.10:
                colour = yolk
            rows += bytes(colour)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


sizes = [int(a) for a in sys.argv[2:]]
for size in sizes or (192, 512):
    png(os.path.join(sys.argv[1], f"icon-{size}.png"), size)
if not sizes:
    png(os.path.join(sys.argv[1], "icon-maskable-512.png"), 512, art=0.8)
