#!/usr/bin/env python3
"""Draws the application icon, an open book with a red quill, and writes it
as quillark.ico: images of 256, 48, 32, 24 and 16 pixels in 32-bit colour
with an alpha channel (the largest as PNG, as Windows keeps it), the shapes'
edges smoothed. Standard library only. Run by hand after a change:

    python3 frontend/resources/make_icon.py frontend/resources/quillark.ico
"""
import math
import struct
import sys
import zlib

# The colours, red, green, blue.
BLACK = (24, 22, 32)
MAROON = (128, 20, 24)
NAVY = (28, 48, 118)
SILVER = (196, 196, 204)
GREY = (136, 138, 150)
RED = (214, 40, 36)
WHITE = (252, 250, 242)

SIZES = (256, 48, 32, 24, 16)
SUBSAMPLES = 4  # per pixel and direction: the edges are smoothed


def page_top(u):
    """Top edge of the open pages: lowest at the spine, rising outwards."""
    d = min(abs(u - 0.5) / 0.44, 1.0)
    return 0.47 - 0.13 * math.sin(math.pi / 2 * d)


def in_pages(u, v):
    return 0.06 <= u <= 0.94 and page_top(u) <= v <= page_top(u) + 0.36


def in_cover(u, v):
    return 0.02 <= u <= 0.98 and page_top(u) + 0.03 <= v <= page_top(u) + 0.43


def quill(u, v):
    """Feather from the nib on the right page up to the top right corner."""
    x0, y0, x1, y1 = 0.56, 0.70, 0.96, 0.04
    dx, dy = x1 - x0, y1 - y0
    t = ((u - x0) * dx + (v - y0) * dy) / (dx * dx + dy * dy)
    if t < 0.0 or t > 1.0:
        return None
    dist = abs((u - x0) * dy - (v - y0) * dx) / math.hypot(dx, dy)
    if t < 0.1:
        return 'nib' if dist < 0.03 else None
    if t > 0.3:
        if dist < 0.11 * math.sin(math.pi * (t - 0.3) / 0.7) + 0.02:
            return 'vane'
    return 'shaft' if dist < 0.03 else None  # bare


def colour_at(u, v, size):
    """The colour at a point of an image of `size` pixels, or None where it
    is transparent. Outlines, text lines and the spine are a pixel wide in
    the small images and grow with the large ones."""
    px = max(1.0, size / 64) / size

    def outside(mask, du, dv):
        return not mask(u + du, v + dv)

    def on_edge(mask):
        return any(outside(mask, du, dv) for du, dv in ((-px, 0), (px, 0), (0, -px), (0, px)))

    colour = None
    if in_cover(u, v):
        colour = BLACK if on_edge(in_cover) else NAVY
    if in_pages(u, v):
        # A dark outline would swamp the small images' pages.
        outline = BLACK if size >= 32 else NAVY
        colour = outline if on_edge(in_pages) else WHITE
        # Lines of text, kept clear of the spine and the page edges.
        gap = 2 if size < 32 else 3 if size <= 48 else 4
        row = (v - page_top(u)) / px
        if (row >= 1.5 and (row + 0.5) % gap < 1 and abs(u - 0.5) > 1.5 * px and
                0.06 + 1.5 * px < u < 0.94 - 1.5 * px and v < page_top(u) + 0.36 - 1.5 * px):
            colour = GREY
        if abs(u - 0.5) < 0.5 * px:
            colour = GREY  # the spine
    feather = quill(u, v)
    if feather is not None:
        colour = {'nib': BLACK, 'shaft': SILVER, 'vane': RED}[feather]
        if feather == 'vane' and any(quill(u + du, v + dv) is None
                                     for du, dv in ((-px, 0), (px, 0), (0, -px), (0, px))):
            colour = MAROON
    return colour


def draw(size):
    """One image as rows of (red, green, blue, alpha), top row first: each
    pixel the mean of SUBSAMPLES x SUBSAMPLES points."""
    n = SUBSAMPLES
    image = []
    for y in range(size):
        row = []
        for x in range(size):
            r = g = b = a = 0
            for sy in range(n):
                for sx in range(n):
                    c = colour_at((x + (sx + 0.5) / n) / size, (y + (sy + 0.5) / n) / size, size)
                    if c is not None:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(r / a), round(g / a), round(b / a), round(255 * a / (n * n))))
        image.append(row)
    return image


def bitmap_entry(image):
    """The image in the icon file's bitmap form: header, colour bits with
    alpha and the transparency mask, rows bottom up."""
    size = len(image)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor_rows, and_rows = b'', b''
    for row in reversed(image):
        xor_rows += b''.join(struct.pack('BBBB', b, g, r, a) for r, g, b, a in row)
        bits, mask = 0, b''
        for i, pixel in enumerate(row):
            bits = (bits << 1) | (1 if pixel[3] == 0 else 0)
            if i % 8 == 7:
                mask += bytes([bits])
                bits = 0
        if size % 8:
            mask += bytes([bits << (8 - size % 8)])
        and_rows += mask + b'\0' * (-len(mask) % 4)
    return header + xor_rows + and_rows


def png_entry(image):
    """The image as a PNG file, 8-bit RGBA."""
    size = len(image)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    raw = b''.join(b'\0' + b''.join(bytes(pixel) for pixel in row) for row in image)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def write_ico(path, images):
    entries = [png_entry(image) if len(image) >= 256 else bitmap_entry(image) for image in images]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for image, data in zip(images, entries):
        size = len(image) % 256  # 0 stands for 256
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(out + b''.join(entries))


if __name__ == '__main__':
    write_ico(sys.argv[1] if len(sys.argv) > 1 else 'quillark.ico', [draw(size) for size in SIZES])
