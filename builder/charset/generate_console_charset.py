#!/usr/bin/python3
"""Writes console_charset_table.inc: what each Unicode character becomes in
the console's character set, Windows-1252.

Usage: generate_console_charset.py [UCD_DIR [OUTPUT]]
       (with OUTPUT, console_ascii_table.inc beside it too: the ASCII
       stand-ins of the Windows-1252 characters, for a book's own set)
       generate_console_charset.py --check TABLE [UCD_DIR]
UCD_DIR defaults to /usr/share/unicode (Debian's unicode-data package),
OUTPUT to standard output. --check regenerates the table and compares it
with TABLE: exit 0 when equal, 1 when not, 77 (skipped) when the data is
missing or of another Unicode version than TABLE was made from.

A character becomes, in this order of preference:
  1. its own Windows-1252 byte;
  2. a hand-picked stand-in (STAND_INS below: spaces, dashes, primes,
     invisible characters dropped);
  3. its canonical decomposition with the combining marks left out, when
     every remaining part maps (so a Latin letter with marks outside the set
     becomes its base letter, or the nearest letter of the set: U+01D6 u with
     diaeresis and macron becomes the u with diaeresis);
  4. for a Latin letter whose name says "X WITH ..." and that has no
     decomposition (l with stroke, d with stroke, h with stroke), letter X;
     for a small capital ("LATIN LETTER SMALL CAPITAL E"), the capital;
     for an arrow pointing left or right, "<-", "->", "<->" (or "<=",
     "=>", "<=>" for a double arrow), by its name;
  5. its compatibility decomposition, marks left out, when every part maps
     (ligatures spelled out, full-width and mathematical letters, fractions);
  6. nothing at all for a combining mark (the letter before it stays);
  7. otherwise no glyph: one '?'.
Characters that become '?' are not listed; the lookup gives '?' for them.
"""

import os
import sys

SKIPPED = 77  # ctest's SKIP_RETURN_CODE
MAX_BYTES = 7  # a longer replacement (none today) counts as no glyph

# Characters with no glyph of their own whose stand-in the decompositions do
# not give, or give badly. An empty string drops the character.
STAND_INS = {
    0x00AD: "",  # soft hyphen: a break chance, invisible where no break falls
    0x034F: "",  # combining grapheme joiner
    0x061C: "",  # Arabic letter mark
    0x180E: "",  # Mongolian vowel separator
    0x200B: "",  # zero width space
    0x200C: "",  # zero width non-joiner
    0x200D: "",  # zero width joiner
    0x200E: "",  # left-to-right mark
    0x200F: "",  # right-to-left mark
    0x202A: "", 0x202B: "", 0x202C: "", 0x202D: "", 0x202E: "",  # bidi embeddings
    0x2060: "",  # word joiner
    0x2061: "", 0x2062: "", 0x2063: "", 0x2064: "",  # invisible math operators
    0x2066: "", 0x2067: "", 0x2068: "", 0x2069: "",  # bidi isolates
    0xFEFF: "",  # byte order mark, zero width no-break space
    0x0085: "\n",    # next line
    0x2028: "\n",    # line separator
    0x2029: "\n\n",  # paragraph separator: a blank line, as a plain-text book has it
    0x2010: "-",  # hyphen
    0x2011: "-",  # non-breaking hyphen
    0x2012: "-",  # figure dash
    0x2043: "-",  # hyphen bullet
    0x2212: "-",  # minus sign
    0x2796: "-",  # heavy minus sign
    0x2015: "\u2014",  # horizontal bar: em dash
    0x2E3A: "\u2014\u2014",  # two-em dash
    0x2E3B: "\u2014\u2014\u2014",  # three-em dash
    0x2032: "'",  # prime
    0x2033: '"',  # double prime
    0x2034: "'''",  # triple prime
    0x2035: "'",  # reversed prime
    0x2036: '"',  # reversed double prime
    0x02B9: "'",  # modifier letter prime
    0x02BA: '"',  # modifier letter double prime
    0x02BC: "\u2019",  # modifier letter apostrophe
    0x02BB: "\u2018",  # modifier letter turned comma
    0x02BD: "\u2018",  # modifier letter reversed comma
    0x201B: "\u2018",  # single high-reversed-9 quotation mark
    0x201F: "\u201C",  # double high-reversed-9 quotation mark
    0x2044: "/",  # fraction slash
    0x2215: "/",  # division slash
    0x2216: "\\",  # set minus
    0x2217: "*",  # asterisk operator
    0x2219: "\u00B7",  # bullet operator
    0x2223: "|",  # divides
    0x2236: ":",  # ratio
    0x223C: "~",  # tilde operator
    0x2027: "\u00B7",  # hyphenation point
    0x2047: "??",  # double question mark (its decomposition gives the same)
    0x0131: "i",  # dotless i
    0x0237: "j",  # dotless j
    0x0138: "q",  # kra, written like a small capital Q in Greenlandic
    0x1E9E: "SS",  # capital sharp s
    0x2002: " ", 0x2003: " ", 0x2004: " ", 0x2005: " ", 0x2006: " ",
    0x2007: " ", 0x2008: " ", 0x2009: " ", 0x200A: " ", 0x202F: " ",
    0x205F: " ", 0x3000: " ", 0x1680: " ",  # spaces
    0xFFFD: None,  # the replacement character: no glyph
    # Mathematical operators and symbols common in books, in ASCII.
    0x2264: "<=", 0x2A7D: "<=",  # less-than or equal to (slanted)
    0x2265: ">=", 0x2A7E: ">=",  # greater-than or equal to (slanted)
    0x2260: "!=",  # not equal to
    0x2261: "==",  # identical to
    0x2248: "~",  # almost equal to
    0x2243: "~", 0x2245: "~",  # asymptotically, approximately equal to
    0x226A: "<<", 0x226B: ">>",  # much less-than, much greater-than
    0x2208: "in", 0x220A: "in",  # element of
    0x2209: "not in",  # not an element of
    0x221E: "inf",  # infinity
    0x221A: "sqrt",  # square root
    0x2200: "for all",  # for all
    0x2203: "exists",  # there exists
    0x2227: "and", 0x2228: "or",  # logical and, or
    0x2213: "-+",  # minus-or-plus sign
    0x2205: "{}",  # empty set
    0x2713: "v", 0x2714: "v",  # check marks
    0x2717: "x", 0x2718: "x",  # ballot x
    0x2605: "*", 0x2606: "*",  # stars
}


def read_version(ucd_dir):
    with open(os.path.join(ucd_dir, "DerivedAge.txt"), encoding="utf-8") as f:
        first = f.readline().strip()  # "# DerivedAge-15.0.0.txt"
    return first[len("# DerivedAge-"):-len(".txt")]


def read_unicode_data(ucd_dir):
    chars = {}
    with open(os.path.join(ucd_dir, "UnicodeData.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split(";")
            code = int(fields[0], 16)
            name, category, decomposition = fields[1], fields[2], fields[5]
            kind, parts = None, []
            if decomposition:
                items = decomposition.split()
                if items[0].startswith("<"):
                    kind, items = items[0], items[1:]
                parts = [int(x, 16) for x in items]
            chars[code] = (name, category, kind, parts)
    return chars


def windows_1252():
    table = {}
    for byte in range(256):
        try:
            table[ord(bytes([byte]).decode("cp1252"))] = byte
        except UnicodeDecodeError:
            pass  # 0x81, 0x8D, 0x8F, 0x90 and 0x9D are unassigned
    return table


def build_mapping(chars, ascii_only=False):
    """What each character becomes in Windows-1252, or with `ascii_only` in
    ASCII alone (by the same rules)."""
    cp1252 = windows_1252()
    if ascii_only:
        cp1252 = {code: byte for code, byte in cp1252.items() if byte < 0x80}
    names = {name: code for code, (name, _, _, _) in chars.items()}
    memo = {}

    def is_mark(code):
        return code in chars and chars[code][1] in ("Mn", "Mc", "Me")

    def join(parts):
        """The mapping of a decomposition, marks left out; None if a part
        has no glyph."""
        out = b""
        for part in parts:
            if is_mark(part):
                continue
            mapped = mapping(part)
            if mapped is None:
                return None
            out += mapped
        return out

    def arrow(name):
        """An arrow pointing left, right or both ways, in ASCII; None for
        any other (up, down, curved, ...)."""
        words = name.split()
        if "ARROW" not in words or any(w in words for w in ("UPWARDS", "DOWNWARDS", "NORTH", "SOUTH",
                                                             "CLOCKWISE", "ANTICLOCKWISE", "CURVED",
                                                             "WAVE", "ABOVE", "BELOW", "OVER", "THROUGH")):
            return None
        double = "DOUBLE" in words
        both = "LEFT" in words and "RIGHT" in words
        if both:
            return b"<=>" if double else b"<->"
        if "LEFTWARDS" in words:
            return b"<=" if double else b"<-"
        if "RIGHTWARDS" in words:
            return b"=>" if double else b"->"
        return None

    def mapping(code):
        """The console bytes of `code`, or None for no glyph."""
        if code in memo:
            return memo[code]
        memo[code] = None  # no decomposition loops back, but be safe
        result = None
        name, category, kind, parts = chars.get(code, ("", "Cn", None, []))
        if code in STAND_INS:
            stand_in = STAND_INS[code]
            result = None if stand_in is None else stand_in.encode("cp1252")
            if ascii_only and result is not None and any(b >= 0x80 for b in result):
                result = None
        elif code in cp1252:
            result = bytes([cp1252[code]])
        elif parts and kind is None:
            result = join(parts)
        if result is None and " LETTER " in name and name.startswith("LATIN ") and " WITH " in name \
                and not parts:
            base = names.get(name.split(" WITH ")[0])
            if base is not None:
                result = mapping(base)
        if result is None and name.startswith("LATIN LETTER SMALL CAPITAL "):
            capital = names.get("LATIN CAPITAL LETTER " + name[len("LATIN LETTER SMALL CAPITAL "):])
            if capital is not None:
                result = mapping(capital)
        if result is None and " ARROW" in name and category in ("Sm", "So"):
            result = arrow(name)
        if result is None and parts and kind is not None:
            result = join(parts)
            # A spacing accent decomposes into a space and its mark: that
            # space would stand for a visible sign.
            if result is not None and result.strip(b" ") == b"" and category != "Zs":
                result = None
        if result is None and is_mark(code):
            result = b""
        if result is not None and len(result) > MAX_BYTES:
            result = None
        memo[code] = result
        return result

    table = {}
    for code in sorted(set(chars) | set(STAND_INS)):
        if code < 0x80 or 0xD800 <= code <= 0xDFFF:
            continue  # ASCII stays itself; surrogates are never characters
        mapped = mapping(code)
        if mapped is not None:
            table[code] = mapped
    return table


def render_ascii(chars):
    """The ASCII stand-ins of the Windows-1252 characters 0x80 to 0xFF, for
    a book's own set that gave their codes away: a letter with marks reads
    as its base letter."""
    ascii_table = build_mapping(chars, ascii_only=True)
    lines = ["// Generated by builder/charset/generate_console_charset.py: do not edit. For each",
             "// Windows-1252 byte from 0x80 to 0xFF, its character in ASCII (length 0: none)."]
    for byte in range(0x80, 0x100):
        try:
            code = ord(bytes([byte]).decode("cp1252"))
        except UnicodeDecodeError:
            code = None
        mapped = ascii_table.get(code, b"") if code is not None else b""
        if mapped is None or len(mapped) > 3:
            mapped = b""
        body = ", ".join("0x%02X" % b for b in mapped)
        name = chars[code][0] if code in chars else "unassigned"
        lines.append("{%d, {%s}},  // 0x%02X %s" % (len(mapped), body, byte, name))
    return "\n".join(lines) + "\n"


def render(table, chars, version):
    lines = [
        "// Generated by builder/charset/generate_console_charset.py from the Unicode",
        "// Character Database " + version + " (UnicodeData.txt): do not edit. Each entry is a",
        "// code point and what it becomes in the console's set; the code points",
        "// not listed, ASCII aside, have no glyph.",
    ]
    for code, mapped in table.items():
        body = ", ".join("0x%02X" % b for b in mapped)
        name = chars[code][0] if code in chars else ""
        lines.append("{0x%04X, %d, {%s}},  // %s" % (code, len(mapped), body, name))
    return "\n".join(lines) + "\n"


def check(table_path, ucd_dir):
    if not os.path.exists(os.path.join(ucd_dir, "UnicodeData.txt")):
        print("skipped: no UnicodeData.txt in %s (Debian package unicode-data)" % ucd_dir)
        return SKIPPED
    with open(table_path, encoding="utf-8") as f:
        committed = f.read()
    version = read_version(ucd_dir)
    if "Database " + version + " " not in committed.split("\n", 2)[1]:
        print("skipped: %s holds Unicode %s; the table was made from another version"
              % (ucd_dir, version))
        return SKIPPED
    chars = read_unicode_data(ucd_dir)
    if render(build_mapping(chars), chars, version) != committed:
        print("%s differs from what the generator makes: regenerate it with\n"
              "  builder/charset/generate_console_charset.py %s %s" % (table_path, ucd_dir, table_path))
        return 1
    ascii_path = ascii_table_path(table_path)
    with open(ascii_path, encoding="utf-8") as f:
        if render_ascii(chars) != f.read():
            print("%s differs from what the generator makes: regenerate it with\n"
                  "  builder/charset/generate_console_charset.py %s %s" % (ascii_path, ucd_dir, table_path))
            return 1
    print("%s is what the generator makes from Unicode %s" % (table_path, version))
    return 0


def ascii_table_path(table_path):
    """The ASCII stand-ins' table, beside the main one."""
    return os.path.join(os.path.dirname(table_path), "console_ascii_table.inc")


def main(argv):
    if len(argv) > 2 and argv[1] == "--check":
        return check(argv[2], argv[3] if len(argv) > 3 else "/usr/share/unicode")
    ucd_dir = argv[1] if len(argv) > 1 else "/usr/share/unicode"
    chars = read_unicode_data(ucd_dir)
    text = render(build_mapping(chars), chars, read_version(ucd_dir))
    if len(argv) > 2:
        with open(argv[2], "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        with open(ascii_table_path(argv[2]), "w", encoding="utf-8", newline="\n") as f:
            f.write(render_ascii(chars))
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
