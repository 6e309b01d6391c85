#!/usr/bin/env python3
"""Packs square 32-bit RGBA PNG pictures into one .ico whose entries stay PNG.

Usage: make_ico.py OUT.ico IN-16.png IN-32.png ...

Windows (Vista on) reads PNG-compressed icon entries of any size; keeping them as
PNG keeps the 256-pixel picture small. Every input must be an 8-bit RGBA PNG,
square, no larger than 256 pixels, each size given once.
"""
import struct
import sys

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_size(data, name):
    if data[:8] != PNG_SIGNATURE or data[12:16] != b"IHDR":
        sys.exit(f"make_ico: {name} is not a PNG file")
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    if width != height or not 1 <= width <= 256:
        sys.exit(f"make_ico: {name} is {width}x{height}; icons are square, at most 256 pixels")
    if depth != 8 or colour != 6:
        sys.exit(f"make_ico: {name} must be 8-bit RGBA (32 bits per pixel)")
    return width


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    out, inputs = argv[1], argv[2:]
    images = []
    for name in inputs:
        with open(name, "rb") as f:
            data = f.read()
        images.append((png_size(data, name), data))
    sizes = [s for s, _ in images]
    if len(set(sizes)) != len(sizes):
        sys.exit(f"make_ico: a size is given twice: {sizes}")
    images.sort(key=lambda image: image[0])

    header = struct.pack("<HHH", 0, 1, len(images))  # reserved, type 1 = icon, count
    offset = len(header) + 16 * len(images)
    directory, blobs = b"", b""
    for size, data in images:
        side = 0 if size == 256 else size  # 0 stands for 256 in the one-byte fields
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    with open(out, "wb") as f:
        f.write(header + directory + blobs)


if __name__ == "__main__":
    main(sys.argv)
