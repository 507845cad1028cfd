#!/usr/bin/env python3
"""Draw pelwick's tray pictures as pixel art and write them as PNG files.

    scripts/make-icons.py [OUTPUT_DIR]      (default: res/icons beside this script)

Writes res/icons/tray-<number>-<size>.png for every picture number and size,
and res/pelwick.qrc listing them. Python 3 standard library only; the outputs
are committed, so a build needs neither this script nor any image tool.

The pictures are drawn on the pixel grid of each size rather than scaled
from one drawing, so every edge falls on a pixel and stays crisp at 16 px.
A dark outline keeps the white and grey mailboxes visible on light panels;
the light bodies keep them visible on dark ones.
"""
import os
import struct
import sys
import zlib

SIZES = (16, 22, 32, 48)

WHITE = (0xFF, 0xFF, 0xFF, 0xFF)
YELLOW = (0xFF, 0xCC, 0x00, 0xFF)
GREY = (0x9E, 0x9E, 0x9E, 0xFF)
INK = (0x20, 0x20, 0x20, 0xFF)
CLEAR = (0, 0, 0, 0)

# 5 by 7 glyphs for the count marks.
GLYPHS = {
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."],
    "+": [".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."],
}
GLYPH_W, GLYPH_H = 5, 7

# Per size: margin around the body, outline width, post height and width,
# radius of the arched top corners, and the integer scale of the glyphs
# (the largest that leaves a free pixel around the mark).
LAYOUT = {
    16: dict(margin=1, outline=1, post_h=2, post_w=2, radius=4, scale=1),
    22: dict(margin=1, outline=1, post_h=2, post_w=4, radius=5, scale=2),
    32: dict(margin=2, outline=2, post_h=3, post_w=4, radius=8, scale=3),
    48: dict(margin=3, outline=3, post_h=5, post_w=6, radius=12, scale=4),
}

# Picture number -> (body colour, mark or None). Numbers as the tray uses them.
PICTURES = {130: (WHITE, None)}
PICTURES.update({130 + n: (YELLOW, str(n)) for n in range(1, 10)})
PICTURES.update({140: (YELLOW, "+"), 147: (GREY, None), 150: (YELLOW, None)})


def body_mask(size, lay):
    """Pixels of the mailbox body: a box with an arched top on a post."""
    m, r = lay["margin"], lay["radius"]
    x0, x1 = m, size - 1 - m
    y0, y1 = m, size - 1 - lay["post_h"]
    mask = set()
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if y < y0 + r and (x < x0 + r or x > x1 - r):
                cx = x0 + r - 0.5 if x < x0 + r else x1 - r + 0.5
                cy = y0 + r - 0.5
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 > r * r:
                    continue
            mask.add((x, y))
    return mask, (x0, y0, x1, y1)


def erode(mask, width):
    """Pixels whose whole (2w+1)-square neighbourhood lies in the mask."""
    return {(x, y) for (x, y) in mask
            if all((x + dx, y + dy) in mask
                   for dx in range(-width, width + 1) for dy in range(-width, width + 1))}


def draw(size, number):
    lay = LAYOUT[size]
    colour, mark = PICTURES[number]
    px = [[CLEAR] * size for _ in range(size)]
    mask, (x0, y0, x1, y1) = body_mask(size, lay)
    inner = erode(mask, lay["outline"])
    for (x, y) in mask:
        px[y][x] = colour if (x, y) in inner else INK
    post_x = (size - lay["post_w"]) // 2
    for y in range(y1 + 1, size):
        for x in range(post_x, post_x + lay["post_w"]):
            px[y][x] = INK
    o = lay["outline"]
    if mark is None:
        draw_slot(px, lay, x0, y0, x1)
    else:
        draw_glyph(px, mark, lay["scale"], (x0 + o, y0 + o, x1 - o, y1 - o))
    return px


def draw_slot(px, lay, x0, y0, x1):
    """The letter slot that tells an empty box from a plain rectangle."""
    o = lay["outline"]
    inset = (x1 - x0 + 1) // 4
    y = y0 + lay["radius"] + o
    for dy in range(o):
        for x in range(x0 + inset, x1 - inset + 1):
            px[y + dy][x] = INK


def draw_glyph(px, mark, scale, box):
    bx0, by0, bx1, by1 = box
    w, h = GLYPH_W * scale, GLYPH_H * scale
    gx = bx0 + (bx1 - bx0 + 1 - w) // 2
    gy = by0 + (by1 - by0 + 1 - h + 1) // 2
    for row, line in enumerate(GLYPHS[mark]):
        for col, cell in enumerate(line):
            if cell != "#":
                continue
            for dy in range(scale):
                for dx in range(scale):
                    px[gy + row * scale + dy][gx + col * scale + dx] = INK


def png_bytes(px):
    size = len(px)
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def file_name(number, size):
    return f"tray-{number}-{size}.png"


def write_qrc(path, icon_dir_name):
    lines = ['<!DOCTYPE RCC>', '<!-- Written by scripts/make-icons.py. -->', '<RCC version="1.0">',
             '  <qresource prefix="/">']
    for number in sorted(PICTURES):
        for size in SIZES:
            lines.append(f'    <file>{icon_dir_name}/{file_name(number, size)}</file>')
    lines += ['  </qresource>', '</RCC>', '']
    with open(path, "w", encoding="ascii") as out:
        out.write("\n".join(lines))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    res = os.path.join(here, "..", "res")
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(res, "icons")
    os.makedirs(out_dir, exist_ok=True)
    for number in sorted(PICTURES):
        for size in SIZES:
            with open(os.path.join(out_dir, file_name(number, size)), "wb") as out:
                out.write(png_bytes(draw(size, number)))
    if len(sys.argv) == 1:
        write_qrc(os.path.join(res, "pelwick.qrc"), "icons")


if __name__ == "__main__":
    main()
