#!/usr/bin/env python3
"""Draw pelwick's start-up picture and write it as a 24-bit BMP file.

    scripts/make-splash.py [OUTPUT_FILE]   (default: res/splash/splash.bmp)

A mailbox on its post with a letter in the slot and the flag up, and the
name "pelwick" in block letters below it, on a 289 by 229 pixel grid.
Python 3 standard library only; the output is committed, so a build needs
neither this script nor any image tool.

Everything is drawn on whole pixels, without smoothing, so the picture is
the same byte for byte on every run.
"""
import os
import struct
import sys

WIDTH, HEIGHT = 289, 229

PAPER = (0xF7, 0xF3, 0xE8)
SKY_TOP = (0xDD, 0xEB, 0xF7)
INK = (0x20, 0x20, 0x20)
YELLOW = (0xFF, 0xCC, 0x00)
YELLOW_SHADE = (0xD9, 0xA6, 0x00)
RED = (0xD2, 0x32, 0x2D)
WHITE = (0xFF, 0xFF, 0xFF)
ENVELOPE_LINE = (0x9E, 0x9E, 0x9E)
POST = (0x7A, 0x55, 0x30)
BAND = (0x1F, 0x4E, 0x79)
BAND_SHADOW = (0x12, 0x2E, 0x48)

# Lower-case letters on a 5 by 9 grid: rows 0-6 above the line, 7-8 below.
GLYPHS = {
    "p": [".....", ".....", "####.", "#...#", "#...#", "#...#", "####.", "#....", "#...."],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".###.", ".....", "....."],
    "l": [".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###.", ".....", "....."],
    "w": [".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#.", ".....", "....."],
    "i": ["..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###.", ".....", "....."],
    "c": [".....", ".....", ".###.", "#....", "#....", "#....", ".###.", ".....", "....."],
    "k": ["#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#.", ".....", "....."],
}
GLYPH_W = 5
LETTER_SCALE = 5
SHADOW_OFFSET = 2

# The mailbox: an arch (half disc on a box), its outline, and where the
# slot, letter, flag and post sit.
BOX_LEFT, BOX_RIGHT = 95, 195
ARCH_CY = 62
BOX_BOTTOM = 122
OUTLINE = 3
BAND_TOP = 160
FRAME = 2


class Canvas:
    def __init__(self, width, height, colour):
        self.width, self.height = width, height
        self.rows = [[colour] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = colour

    def rect(self, left, top, right, bottom, colour):
        """Fills the inclusive rectangle."""
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                self.put(x, y, colour)

    def shape(self, inside, colour):
        for y in range(self.height):
            for x in range(self.width):
                if inside(x, y):
                    self.rows[y][x] = colour


def blend(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def arch(inset):
    """The mailbox's front: a box whose top is a half disc, shrunk by inset."""
    radius = (BOX_RIGHT - BOX_LEFT) // 2 - inset
    cx = (BOX_LEFT + BOX_RIGHT) // 2

    def inside(x, y):
        if y > BOX_BOTTOM - inset or abs(x - cx) > radius:
            return False
        return y >= ARCH_CY or (x - cx) ** 2 + (y - ARCH_CY) ** 2 <= radius ** 2

    return inside


def draw_background(c):
    for y in range(BAND_TOP):
        colour = blend(SKY_TOP, PAPER, y / (BAND_TOP - 1))
        for x in range(c.width):
            c.rows[y][x] = colour
    c.rect(0, BAND_TOP, c.width - 1, c.height - 1, BAND)


def draw_mailbox(c):
    cx = (BOX_LEFT + BOX_RIGHT) // 2
    c.rect(cx - 8, BOX_BOTTOM, cx + 8, BAND_TOP - 1, INK)  # post outline
    c.rect(cx - 6, BOX_BOTTOM, cx + 6, BAND_TOP - 1, POST)
    c.shape(arch(0), INK)
    c.shape(arch(OUTLINE), YELLOW)
    c.rect(BOX_LEFT + OUTLINE, BOX_BOTTOM - 12, BOX_RIGHT - OUTLINE, BOX_BOTTOM - OUTLINE,
           YELLOW_SHADE)
    # The slot with a letter standing in it.
    c.rect(cx - 32, 78, cx + 32, 84, INK)
    c.rect(cx - 22, 52, cx + 22, 80, INK)
    c.rect(cx - 20, 54, cx + 20, 80, WHITE)
    for step in range(21):  # the envelope's fold
        c.put(cx - 20 + step, 54 + step * 13 // 20, ENVELOPE_LINE)
        c.put(cx + 20 - step, 54 + step * 13 // 20, ENVELOPE_LINE)
    # The flag is up: there is mail.
    c.rect(BOX_RIGHT + 1, 40, BOX_RIGHT + 5, 100, INK)
    c.rect(BOX_RIGHT + 6, 40, BOX_RIGHT + 34, 60, INK)
    c.rect(BOX_RIGHT + 6, 42, BOX_RIGHT + 32, 58, RED)


def draw_name(c, text):
    advance = (GLYPH_W + 1) * LETTER_SCALE
    width = len(text) * advance - LETTER_SCALE
    left = (c.width - width) // 2
    top = BAND_TOP + 8
    for offset, colour in ((SHADOW_OFFSET, BAND_SHADOW), (0, WHITE)):
        for n, letter in enumerate(text):
            for row, line in enumerate(GLYPHS[letter]):
                for col, cell in enumerate(line):
                    if cell == "#":
                        x = left + n * advance + col * LETTER_SCALE + offset
                        y = top + row * LETTER_SCALE + offset
                        c.rect(x, y, x + LETTER_SCALE - 1, y + LETTER_SCALE - 1, colour)


def draw_frame(c):
    c.rect(0, 0, c.width - 1, FRAME - 1, INK)
    c.rect(0, c.height - FRAME, c.width - 1, c.height - 1, INK)
    c.rect(0, 0, FRAME - 1, c.height - 1, INK)
    c.rect(c.width - FRAME, 0, c.width - 1, c.height - 1, INK)


def bmp_bytes(c):
    """An uncompressed 24-bit BMP: file header, 40-byte info header, rows
    bottom first in blue-green-red order, each padded to 4 bytes."""
    row_size = (c.width * 24 + 31) // 32 * 4
    pixels = bytearray()
    for y in range(c.height - 1, -1, -1):
        for r, g, b in c.rows[y]:
            pixels += bytes((b, g, r))
        pixels += bytes(row_size - c.width * 3)
    info = struct.pack("<IiiHHIIiiII", 40, c.width, c.height, 1, 24, 0, len(pixels),
                       2835, 2835, 0, 0)
    offset = 14 + len(info)
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return head + info + bytes(pixels)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "res", "splash",
                                                             "splash.bmp")
    c = Canvas(WIDTH, HEIGHT, PAPER)
    draw_background(c)
    draw_mailbox(c)
    draw_name(c, "pelwick")
    draw_frame(c)
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "wb") as f:
        f.write(bmp_bytes(c))


if __name__ == "__main__":
    main()
