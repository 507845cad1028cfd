#!/usr/bin/env python3
"""Write the hostile bitmaps beside this script: every one lies about its
data, so the bitmap loader must refuse each without reading past its end.

    tests/app/corpus/bitmap/make-corpus.py

*.dib files are the packed form (information header, colour table, pixels),
*.bmp files carry the 14-byte file header first. The outputs are committed;
the test replays every .dib and .bmp file here.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def info(width=4, height=2, planes=1, bits=24, compression=0, used=0, size=40):
    return struct.pack("<IiiHHIIiiII", size, width, height, planes, bits, compression, 0,
                       2835, 2835, used, 0)


def filed(dib, offset=None):
    if offset is None:
        offset = 14 + 40
    return struct.pack("<2sIHHI", b"BM", 14 + len(dib), 0, 0, offset) + dib


def row_size(width, bits):
    return (width * bits + 31) // 32 * 4


def whole(width=4, height=2, bits=24, **fields):
    """A header followed by as many pixel bytes as a small picture needs,
    so that only the lie in the header is wrong."""
    table = {1: 2, 4: 16, 8: 256}.get(bits, 0) * 4
    return info(width, height, bits=bits, **fields) + bytes(table) + bytes(
        row_size(4, 24) * 2)


CORPUS = {
    # Lengths: the data ends before what it announces.
    "empty.dib": b"",
    "truncated-info-header.dib": info()[:20],
    "truncated-file-header.bmp": b"BM" + bytes(6),
    "header-size-too-small.dib": whole(size=12),
    "header-size-past-end.dib": info(size=124) + bytes(8),
    "header-size-huge.dib": info(size=0xFFFFFFF0) + bytes(64),
    "colour-table-past-end.dib": info(bits=8) + bytes(40),
    "pixels-past-end.dib": info(width=289, height=229) + bytes(100),
    "pixels-one-byte-short.dib": info(width=3, height=2) + bytes(row_size(3, 24) * 2 - 1),
    "pixel-offset-past-end.bmp": filed(whole(), offset=0xFFFFFFF0),
    "pixel-offset-inside-header.bmp": filed(whole(), offset=20),
    "pixel-offset-before-file-header-end.bmp": filed(whole(), offset=4),
    "pixel-offset-inside-colour-table.bmp": filed(whole(bits=8), offset=14 + 40 + 16),
    # Sizes not believed.
    "width-zero.dib": whole(width=0),
    "width-negative.dib": whole(width=-4),
    "width-huge.dib": whole(width=0x7FFFFFFF),
    # Every pixel byte present: only the limit is passed.
    "width-just-past-limit.dib": info(width=8193, height=1, bits=1) + bytes(8 + row_size(8193, 1)),
    "height-just-past-limit.dib": info(width=1, height=-8193, bits=1) + bytes(8 + 4 * 8193),
    "height-zero.dib": whole(height=0),
    "height-most-negative.dib": whole(height=-0x80000000),
    "height-huge.dib": whole(height=0x7FFFFFFF),
    "height-negative-huge.dib": whole(height=-0x7FFFFFFF),
    # Pixel formats the header cannot have or the loader does not read.
    "bitcount-0.dib": whole(bits=0),
    "bitcount-2.dib": whole(bits=2),
    "bitcount-16.dib": whole(bits=16),
    "bitcount-32.dib": whole(bits=32),
    "bitcount-65535.dib": whole(bits=0xFFFF),
    "planes-0.dib": whole(planes=0),
    "planes-2.dib": whole(planes=2),
    "compressed-rle8.dib": whole(bits=8, compression=1),
    "compressed-bitfields.dib": whole(compression=3),
    # More colours than the pixels can index.
    "colours-used-over-1bit.dib": whole(bits=1, used=3),
    "colours-used-over-4bit.dib": whole(bits=4, used=17),
    "colours-used-over-8bit.dib": whole(bits=8, used=257),
    # 4 x 0x40000001 wraps to 4 in 32 bits.
    "colours-used-wraps-table-size.dib": whole(bits=8, used=0x40000001),
    # Width x height x bits: 65536 x 65536 x 3 bytes wraps to 0 in 32 bits;
    # 8192 x 8192 is within each side's limit but not the area's.
    "area-wraps-32-bits.dib": whole(width=65536, height=65536),
    "area-over-limit.dib": whole(width=8192, height=8192),
    "area-over-limit-1bit.dib": whole(width=8192, height=8192, bits=1),
    # 0x3FFFFFFF x 24 bits wraps the row's bit count in 32 bits.
    "row-bits-wrap.dib": whole(width=0x3FFFFFFF, height=1),
}


def main():
    for name, data in CORPUS.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
