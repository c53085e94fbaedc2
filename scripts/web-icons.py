#!/usr/bin/env python3
"""The browser build's home-screen icons, cut from one of the game's own
screenshots (the elephant ride) and scaled down by averaging, with rounded
corners. Run by hand when the picture changes; the icons are kept in web/icons/.
  scripts/web-icons.py docs/screenshots/elephant_ride.png web/icons
"""
import struct
import sys
import zlib

# The square to cut (left, top, side) from the 1280 x 720 screenshot.
CROP = (425, 190, 350)


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path}: not a PNG"
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and not interlace, f"{path}: 8-bit RGB(A) only"
            bpp = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, stride = zlib.decompress(idat), w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b, c = prev[x], prev[x - bpp] if x >= bpp else 0
            if f == 1: line[x] = (line[x] + a) & 255
            elif f == 2: line[x] = (line[x] + b) & 255
            elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, bpp, rows


def write_png(path, size, pixels):
    raw = b"".join(b"\0" + bytes(pixels[y * size * 4:(y + 1) * size * 4]) for y in range(size))
    chunk = lambda kind, body: struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)


def icon(src, size):
    w, h, bpp, rows = src
    left, top, side = CROP
    out, radius = bytearray(size * size * 4), size * 0.18
    for y in range(size):
        for x in range(size):
            # The source pixels under this one, averaged.
            x0, x1 = left + x * side // size, left + (x + 1) * side // size
            y0, y1 = top + y * side // size, top + (y + 1) * side // size
            acc, n = [0, 0, 0], 0
            for sy in range(y0, max(y1, y0 + 1)):
                for sx in range(x0, max(x1, x0 + 1)):
                    for k in range(3):
                        acc[k] += rows[sy][sx * bpp + k]
                    n += 1
            # Rounded corners, their edge faded over one pixel.
            cx, cy = min(max(x + 0.5, radius), size - radius), min(max(y + 0.5, radius), size - radius)
            d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
            alpha = max(0.0, min(1.0, radius - d + 0.5))
            out[(y * size + x) * 4:(y * size + x + 1) * 4] = bytes([acc[0] // n, acc[1] // n, acc[2] // n, round(alpha * 255)])
    return out


if __name__ == "__main__":
    source, folder = sys.argv[1], sys.argv[2]
    picture = read_png(source)
    for size in (192, 512):
        write_png(f"{folder}/icon-{size}.png", size, icon(picture, size))
        print(f"{folder}/icon-{size}.png")
