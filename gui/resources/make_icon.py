#!/usr/bin/env python3
"""Draws the application icon, an open book with a red quill, and writes it
as quillark.ico: a 32 x 32 and a 16 x 16 image, 16 colours (4 bits per pixel)
each. Standard library only. Run by hand after a change:

    python3 gui/resources/make_icon.py gui/resources/quillark.ico
"""
import math
import struct
import sys

# The standard 16-colour palette, in the order of the 4-bit indexes.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, NAVY, SILVER, GREY, RED, BLUE, WHITE = 0, 1, 4, 7, 8, 9, 12, 15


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
        return BLACK if dist < 0.03 else None  # the nib
    if t > 0.3:
        if dist < 0.11 * math.sin(math.pi * (t - 0.3) / 0.7) + 0.02:
            return RED
    return SILVER if dist < 0.03 else None  # the bare shaft


def draw(size):
    """One image as rows of palette indexes (None: transparent), top row first."""
    def sample(x, y):
        return (x + 0.5) / size, (y + 0.5) / size

    cover = [[in_cover(*sample(x, y)) for x in range(size)] for y in range(size)]
    pages = [[in_pages(*sample(x, y)) for x in range(size)] for y in range(size)]
    feather = [[quill(*sample(x, y)) for x in range(size)] for y in range(size)]

    def edge(mask, x, y):
        for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
            if not (0 <= nx < size and 0 <= ny < size) or not mask[ny][nx]:
                return True
        return False

    image = [[None] * size for _ in range(size)]
    line_gap = 3 if size >= 32 else 2
    for y in range(size):
        for x in range(size):
            u, v = sample(x, y)
            if cover[y][x]:
                image[y][x] = BLACK if edge(cover, x, y) else NAVY
            if pages[y][x]:
                # A black outline would swamp the small image's pages.
                outline = BLACK if size >= 32 else NAVY
                image[y][x] = outline if edge(pages, x, y) else WHITE
                # Lines of text, kept clear of the spine and the page edges.
                row = round((v - page_top(u)) * size)
                if (row >= 2 and row % line_gap == 0 and abs(u - 0.5) > 1.5 / size and
                        0.06 + 1.5 / size < u < 0.94 - 1.5 / size and
                        v < page_top(u) + 0.36 - 1.5 / size):
                    image[y][x] = GREY
                if abs(u - 0.5) < 0.5 / size:
                    image[y][x] = GREY  # the spine
            if feather[y][x] is not None:
                colour = feather[y][x]
                if colour == RED and any(
                        feather[ny][nx] is None
                        for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1))
                        if 0 <= nx < size and 0 <= ny < size):
                    colour = MAROON
                image[y][x] = colour
    return image


def bitmap_entry(image):
    """The image in the icon file's bitmap form: header, palette, colour
    bits and the transparency mask, rows bottom up."""
    size = len(image)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('BBBB', b, g, r, 0) for r, g, b in PALETTE)
    xor_rows, and_rows = b'', b''
    for row in reversed(image):
        nibbles = [0 if p is None else p for p in row]
        line = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2))
        xor_rows += line + b'\0' * (-len(line) % 4)
        bits = 0
        mask = b''
        for i, p in enumerate(row):
            bits = (bits << 1) | (1 if p is None else 0)
            if i % 8 == 7:
                mask += bytes([bits])
                bits = 0
        and_rows += mask + b'\0' * (-len(mask) % 4)
    return header + palette + xor_rows + and_rows


def write_ico(path, images):
    entries = [bitmap_entry(image) for image in images]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for image, data in zip(images, entries):
        size = len(image)
        out += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(out + b''.join(entries))


if __name__ == '__main__':
    write_ico(sys.argv[1] if len(sys.argv) > 1 else 'quillark.ico', [draw(32), draw(16)])
