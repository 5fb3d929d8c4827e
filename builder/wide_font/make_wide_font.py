#!/usr/bin/env python3
"""Writes the wide font's art: the 12-pixel glyphs of Debian's bitmap fonts
for Chinese, Japanese and Korean, as a C++ table the builder looks glyphs up
in. Run by the build:

  make_wide_font.py OUTPUT.inc TABLE=ENCODING:FONT.pcf[.gz] ...

TABLE is the C++ name of the table the glyph goes to (several fonts may
fill one table; the first that has a character wins); ENCODING is how the
font numbers its glyphs: iso10646, iso8859-1, jisx0208 or ksc5601.

Each glyph is its code point, its advance width and 12 rows of 16 bits,
bit c being pixel column c from the left, the rows of the font's 12-pixel
cell from its top. Ink outside the cell or the advance is cut off: the
reader draws glyphs side by side."""

import gzip
import struct
import sys

PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_ACCELERATORS = 1 << 1
PCF_BDF_ACCELERATORS = 1 << 8
CELL_ROWS = 12


def read_pcf(path):
    opener = gzip.open if path.endswith('.gz') else open
    with opener(path, 'rb') as f:
        data = f.read()
    if data[:4] != b'\x01fcp':
        sys.exit(f'{path}: not a PCF font')
    (count,) = struct.unpack_from('<I', data, 4)
    tables = {}
    for i in range(count):
        kind, fmt, size, offset = struct.unpack_from('<IIII', data, 8 + 16 * i)
        tables[kind] = offset
    return data, tables


def table(data, tables, kind, path):
    if kind not in tables:
        sys.exit(f'{path}: no table {kind}')
    offset = tables[kind]
    (fmt,) = struct.unpack_from('<I', data, offset)
    order = '>' if fmt & 4 else '<'
    return fmt, order, offset + 4


def glyphs_of(path):
    """(code, width, rows) for every glyph of the font."""
    data, tables = read_pcf(path)

    fmt, o, at = table(data, tables, PCF_METRICS, path)
    metrics = []
    if fmt & 0xFFFFFF00 == 0x100:  # compressed: one byte each, biased by 0x80
        (n,) = struct.unpack_from(o + 'h', data, at)
        at += 2
        for i in range(n):
            lsb, rsb, width, ascent, descent = (b - 0x80 for b in data[at:at + 5])
            metrics.append((lsb, rsb, width, ascent))
            at += 5
    else:
        (n,) = struct.unpack_from(o + 'i', data, at)
        at += 4
        for i in range(n):
            lsb, rsb, width, ascent, descent, _ = struct.unpack_from(o + 'hhhhhH', data, at)
            metrics.append((lsb, rsb, width, ascent))
            at += 12

    metrics_descent = []
    fmt_m, o_m, at_m = table(data, tables, PCF_METRICS, path)
    if fmt_m & 0xFFFFFF00 == 0x100:
        at_m += 2
        for i in range(len(metrics)):
            metrics_descent.append(data[at_m + 4] - 0x80)
            at_m += 5
    else:
        at_m += 4
        for i in range(len(metrics)):
            metrics_descent.append(struct.unpack_from(o_m + 'h', data, at_m + 8)[0])
            at_m += 12

    kind = PCF_BDF_ACCELERATORS if PCF_BDF_ACCELERATORS in tables else PCF_ACCELERATORS
    _, o, at = table(data, tables, kind, path)
    font_ascent, font_descent = struct.unpack_from(o + 'ii', data, at + 8)
    if font_ascent + font_descent != CELL_ROWS:
        # A font with a taller line (WenQuanYi's 12 pixels have 15-pixel
        # lines) gets the 12 rows that clip least of its full-width glyphs.
        def clipped(top):
            return sum(max(0, m[3] - top) + max(0, d - (CELL_ROWS - top))
                       for m, d in zip(metrics, metrics_descent) if m[2] == CELL_ROWS)
        font_ascent = min(range(CELL_ROWS + 1), key=clipped)

    fmt, o, at = table(data, tables, PCF_BITMAPS, path)
    (n,) = struct.unpack_from(o + 'i', data, at)
    offsets = struct.unpack_from(o + f'{n}i', data, at + 4)
    sizes = struct.unpack_from(o + '4i', data, at + 4 + 4 * n)
    bits = at + 4 + 4 * n + 16
    pad = 1 << (fmt & 3)
    msb_first = bool(fmt & 8)
    unit = 1 << ((fmt >> 4) & 3)
    swap = bool(fmt & 4) != msb_first and unit > 1

    def rows_of(index):
        lsb, rsb, width, ascent = metrics[index]
        pixels = rsb - lsb
        stride = (pixels + 7) // 8
        stride = (stride + pad - 1) // pad * pad
        rows = [0] * CELL_ROWS
        height = ascent + metrics_descent[index]
        for r in range(height):
            cell_row = font_ascent - ascent + r
            start = bits + offsets[index] + r * stride
            row = bytearray(data[start:start + stride])
            if swap:
                for u in range(0, stride, unit):
                    row[u:u + unit] = row[u:u + unit][::-1]
            for c in range(pixels):
                byte = row[c // 8]
                on = byte >> (7 - c % 8) & 1 if msb_first else byte >> (c % 8) & 1
                column = lsb + c
                if on and 0 <= cell_row < CELL_ROWS and 0 <= column < min(width, 16):
                    rows[cell_row] |= 1 << column
        return width, rows

    _, o, at = table(data, tables, PCF_BDF_ENCODINGS, path)
    min2, max2, min1, max1, _default = struct.unpack_from(o + '5h', data, at)
    at += 10
    columns = max2 - min2 + 1
    for b1 in range(min1, max1 + 1):
        for b2 in range(min2, max2 + 1):
            (index,) = struct.unpack_from(o + 'H', data, at + 2 * ((b1 - min1) * columns + (b2 - min2)))
            if index != 0xFFFF and index < len(metrics):
                width, rows = rows_of(index)
                yield b1 << 8 | b2, width, rows


def code_point(code, encoding):
    if encoding in ('iso10646', 'iso8859-1'):
        return code
    codec = {'jisx0208': 'euc_jp', 'ksc5601': 'euc_kr'}[encoding]
    try:
        text = bytes([code >> 8 | 0x80, code & 0xFF | 0x80]).decode(codec)
    except UnicodeDecodeError:
        return None
    return ord(text) if len(text) == 1 else None


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    output = sys.argv[1]
    art = {}
    for spec in sys.argv[2:]:
        name, rest = spec.split('=', 1)
        encoding, path = rest.split(':', 1)
        glyphs = art.setdefault(name, {})
        for code, width, rows in glyphs_of(path):
            cp = code_point(code, encoding)
            # Only what a 12-pixel cell holds: a glyph wider than that is left out.
            if cp is None or cp < 0x80 or cp > 0xFFFF or cp in glyphs or not 1 <= width <= CELL_ROWS:
                continue
            glyphs[cp] = (width, rows)
    with open(output, 'w') as out:
        out.write('// Generated by make_wide_font.py from the installed fonts: do not edit.\n')
        for name, glyphs in art.items():
            out.write(f'const WideGlyph {name}[] = {{\n')
            for cp in sorted(glyphs):
                width, rows = glyphs[cp]
                out.write(f'{{0x{cp:04X},{width},{{' + ','.join(str(r) for r in rows) + '}},\n')
            out.write('};\n')


main()
