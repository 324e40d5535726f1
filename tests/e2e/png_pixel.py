#!/usr/bin/env python3
"""png_pixel.py FILE X Y...: prints "R G B" for each point of an 8-bit RGB or
RGBA, non-interlaced PNG (the form the game's screenshots take), or of a
32-bit TrueColor XWD dump of a window (what "xwd" writes).
png_pixel.py FILE --bright X0 Y0 X1 Y1: prints how many pixels of the box
(X1, Y1 excluded) have every channel at 200 or more (text drawn in white).
png_pixel.py FILE --digest X0 Y0 X1 Y1: prints a digest of the box's pixels,
to tell whether a part of the screen changed."""
import struct
import sys
import zlib


def read_xwd(path, data):
    fields = struct.unpack(">25I", data[:100])
    header_size, version, width, height = fields[0], fields[1], fields[4], fields[5]
    byte_order, bits, stride, ncolors = fields[7], fields[11], fields[12], fields[19]
    masks = fields[14:17]
    if version != 7 or bits != 32:
        sys.exit(f"{path}: only 32-bit XWD dumps")
    start = header_size + ncolors * 12
    if len(data) < start + stride * height:
        sys.exit(f"{path}: a cut XWD dump")
    # Each channel is one whole byte of the pixel: taken by slicing.
    offsets = []
    for mask in masks:
        shift = (mask & -mask).bit_length() - 1
        if mask >> shift != 255 or shift % 8:
            sys.exit(f"{path}: only byte-aligned XWD channels")
        offsets.append(shift // 8 if byte_order == 0 else 3 - shift // 8)
    rows = []
    for y in range(height):
        line = data[start + y * stride:start + y * stride + width * 4]
        rgb = bytearray(width * 3)
        for c, offset in enumerate(offsets):
            rgb[c::3] = line[offset::4]
        rows.append(rgb)
    return width, height, 3, rows


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        if len(data) >= 100 and struct.unpack(">I", data[4:8])[0] == 7:
            return read_xwd(path, data)
        sys.exit(f"{path}: not a PNG or XWD picture")
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace != 0:
                sys.exit(f"{path}: only 8-bit RGB/RGBA, not interlaced")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[x] = (line[x] + pred) & 255
        rows.append(line)
        prev = line
    return width, height, channels, rows


def main():
    width, height, channels, rows = read_png(sys.argv[1])
    if len(sys.argv) == 7 and sys.argv[2] in ("--bright", "--digest"):
        x0, y0, x1, y1 = (int(v) for v in sys.argv[3:])
        if not (0 <= x0 < x1 <= width and 0 <= y0 < y1 <= height):
            sys.exit(f"the box is outside {width}x{height}")
        if sys.argv[2] == "--digest":
            box = b"".join(bytes(rows[y][x0 * channels:x1 * channels]) for y in range(y0, y1))
            print(zlib.crc32(box))
            return
        count = 0
        for y in range(y0, y1):
            row = rows[y]
            for x in range(x0, x1):
                if min(row[x * channels:x * channels + 3]) >= 200:
                    count += 1
        print(count)
        return
    args = [int(v) for v in sys.argv[2:]]
    for x, y in zip(args[0::2], args[1::2]):
        if not (0 <= x < width and 0 <= y < height):
            sys.exit(f"{x},{y} is outside {width}x{height}")
        p = rows[y][x * channels:x * channels + 3]
        print(p[0], p[1], p[2])


if __name__ == "__main__":
    main()
