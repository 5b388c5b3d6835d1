#!/usr/bin/env python3
"""Pack raw 8-bit RGBA frames into a Windows .ico or .cur file.

usage: icocur.py OUT.ico W:H:FRAME.rgba [...]
       icocur.py OUT.cur --hotspot X,Y W:H:FRAME.rgba

Each frame is stored as a 32-bit BGRA DIB with its AND mask, the form every
Windows version since XP reads with full alpha. A cursor keeps its hot spot
where an icon keeps planes and bit count in the directory entry.
"""
import struct
import sys


def dib(width, height, rgba):
    if len(rgba) != width * height * 4:
        sys.exit(f"icocur.py: frame is {len(rgba)} bytes, expected {width}x{height}x4")
    rows = [rgba[y * width * 4:(y + 1) * width * 4] for y in range(height)]
    xor = bytearray()
    mask = bytearray()
    mask_stride = (width + 31) // 32 * 4
    for row in reversed(rows):  # DIBs run bottom-up
        bits = bytearray(mask_stride)
        for x in range(width):
            r, g, b, a = row[x * 4:x * 4 + 4]
            if a == 0:
                r = g = b = 0  # keep fully transparent pixels clean
                bits[x // 8] |= 0x80 >> (x % 8)
            xor += bytes((b, g, r, a))
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    return header + bytes(xor) + bytes(mask)


def main(argv):
    out, args = argv[0], argv[1:]
    hotspot = None
    if args and args[0] == "--hotspot":
        hotspot = tuple(int(v) for v in args[1].split(","))
        args = args[2:]
    is_cursor = out.lower().endswith(".cur")
    if is_cursor != (hotspot is not None):
        sys.exit("icocur.py: a .cur needs --hotspot, an .ico takes none")

    frames = []
    for frame in args:
        w, h, path = frame.split(":", 2)
        with open(path, "rb") as f:
            frames.append((int(w), int(h), dib(int(w), int(h), f.read())))

    directory = struct.pack("<HHH", 0, 2 if is_cursor else 1, len(frames))
    offset = len(directory) + 16 * len(frames)
    entries, images = b"", b""
    for w, h, data in frames:
        f1, f2 = hotspot if is_cursor else (1, 32)
        entries += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, f1, f2,
                               len(data), offset)
        images += data
        offset += len(data)
    with open(out, "wb") as f:
        f.write(directory + entries + images)


if __name__ == "__main__":
    main(sys.argv[1:])
