/*
 * Where the reader keeps things: the 8192-byte reader image that starts
 * every book, the book's text behind it, the reader's use of the console's
 * memory, and the SaveBlock. The console's own facts (registers, memory
 * areas, BIOS, cartridge header) are in program/gba_hw.h.
 *
 * This is the one copy of these numbers. Plain macros, so that every side
 * reads them: the reader program and its linker script (through the C
 * preprocessor), the image assembler, the book builder and the tests.
 */
#ifndef READER_READER_LAYOUT_H
#define READER_READER_LAYOUT_H

#include "reader/program/gba_hw.h"

/* clang-format off */
/* ---- The reader image ---------------------------------------------------
 * Offsets from the start of the image, which is the start of the file. The
 * cartridge header comes first (gba_hw.h gives its fields), then the
 * PointerTable, then the reader's code, linked at IMAGE_CODE_ADDRESS. The
 * data blocks behind the code follow from its size; the image assembler
 * places them and the table carries their addresses. */
#define IMAGE_BYTES                 0x2000
#define IMAGE_POINTER_TABLE         0x00C8
#define POINTER_TABLE_ENTRIES       9
#define IMAGE_CODE                  (IMAGE_POINTER_TABLE + 4 * POINTER_TABLE_ENTRIES)  /* 0x00EC */
#define IMAGE_CODE_ADDRESS          (ROM_BASE + IMAGE_CODE)
#define IMAGE_SAVE_TYPE_ID          0x1FF0  /* "SRAM_V113" in the padding, for emulators and flash carts */
#define IMAGE_TEXT                  IMAGE_BYTES  /* the book's text follows the image */

/* Byte offsets of the PointerTable entries, in table order. */
#define PT_PALETTE                  0
#define PT_FONT                     4
#define PT_CHAR_WIDTHS              8
#define PT_GLYPH_COLUMN_OFFSETS     12
#define PT_SAVE_SIGNATURE           16
#define PT_FILL_WORD                20
#define PT_TEXT_START               24
#define PT_IRQ_HANDLER              28
#define PT_MAIN_LOOP_SETUP          32

/* Run from RAM, start-up rewrites the top byte of each entry from the
 * cartridge's 0x08 to work RAM's 0x02: these are the nine bytes. */
#define EWRAM_POINTER_TABLE_TOP_BYTE (EWRAM_BASE + IMAGE_POINTER_TABLE + 3)   /* 0x020000CB */

/* ---- The reader in the console's memory -------------------------------- */
#define GLYPH_STRIP         IWRAM_BASE  /* the decompressed font: 1296 columns of 12 bytes */
#define GLYPH_STRIP_BYTES   15552
#define READER_IWRAM_CODE   (GLYPH_STRIP + GLYPH_STRIP_BYTES)  /* where reader_iwram.S runs */
#define STACK_TOP           0x03007F00
#define STACK_BYTES         0x400       /* kept free below STACK_TOP */
#define PALETTE_WORDS       40          /* 80 colours */

/* ---- The text and the page --------------------------------------------- */
#define GLYPH_ROWS          12
#define LINES_PER_PAGE      13
#define LINE_BYTES          (SCREEN_WIDTH * GLYPH_ROWS)      /* 2880: one text line of a page */
#define FIRST_GLYPH_CODE    32
#define CONTROL_CODE_COLUMNS 12         /* codes 1-31 other than CR: blank, as wide as the wrapper counts them */
#define CHAR_CR             0x0D
#define CHAR_CHAPTER_MARK   0x7E        /* '~' at the start of a line */

/* ---- The book index, behind the text's NUL -------------------------------
 * The text is n bytes and its NUL; nothing says n, so without help the
 * reader walks the text to find its end or the next chapter. The builder
 * puts an index behind the NUL, at the first multiple of BOOK_INDEX_ALIGN
 * (counted from TextStart) after it, which the reader finds by looking at
 * those places only. The bytes between the NUL and the index are
 * BOOK_INDEX_PAD, which is not a NUL, so that n is the one length whose NUL
 * lies in the BOOK_INDEX_ALIGN bytes before the index.
 *
 * The index, in 32-bit little-endian words:
 *   0, 1    BOOK_INDEX_SIGNATURE_0, _1 ("QuillIdx")
 *   2       BOOK_INDEX_VERSION
 *   3       n, the text's length
 *   4       K, the number of blocks: the text in pieces of BOOK_INDEX_BLOCK
 *           bytes, the last one shorter (K = n / BOOK_INDEX_BLOCK rounded up)
 *   5 ...   for each block b, two words: the last chapter line that starts
 *           before the block (0, the text's start, when there is none), and
 *           the first that starts behind the block (BOOK_INDEX_NONE when
 *           there is none); offsets from TextStart. A chapter line is a
 *           line that starts with CHAR_CHAPTER_MARK, the first line too.
 *   5 + 2K  the checksum: c = 0, then c = (c rotated left by 1) + w over
 *           every word before it.
 * So Select and Start walk at most one block and then take the table; the
 * index is at most a few KiB whatever the number of chapters. */
#define BOOK_INDEX_ALIGN            2048
#define BOOK_INDEX_ALIGN_BITS       11
#define BOOK_INDEX_BLOCK            16384
#define BOOK_INDEX_BLOCK_BITS       14
#define BOOK_INDEX_PAD              0xFF
#define BOOK_INDEX_SIGNATURE_0      0x6C697551  /* "Quil" */
#define BOOK_INDEX_SIGNATURE_1      0x7864496C  /* "lIdx" */
#define BOOK_INDEX_VERSION          1
#define BOOK_INDEX_HEADER_WORDS     5
#define BOOK_INDEX_NONE             0xFFFFFFFF
/* Version 2 is version 1 with one more word between the block table and
 * the checksum: the book's reading aids, BOOK_AID_* bits. A book without
 * any keeps version 1, byte for byte. When the word is not 0, a reader
 * extension block (below) follows the checksum at once. */
#define BOOK_INDEX_VERSION_AIDS     2
#define BOOK_AID_PROGRESS_LINE      1   /* the bar in rows 157-159 */
#define BOOK_AID_MENUS              2   /* Right: where am I; Left: the chapter list */
#define BOOK_AID_WIDE_TEXT          4   /* wide text, drawn with the wide font (below) */
/* Where the reader looks for it: up to the end of the cartridge's 32 MiB,
 * or of external work RAM after a multiboot transfer. */
#define BOOK_INDEX_ROM_END          (ROM_BASE + ROM_BYTES)
#define BOOK_INDEX_EWRAM_END        (EWRAM_BASE + EWRAM_BYTES)

/* ---- The reader extension, behind the book index -------------------------
 * Code that only some books need lives behind the text, so that the reader
 * image stays as it is and a book without it is read as ever. A version-2
 * index whose aids word is not 0 is followed, right behind its checksum, by
 * one extension block, in 32-bit little-endian words:
 *   0, 1    READER_EXTENSION_SIGNATURE_0, _1 ("QuillExt")
 *   2       READER_EXTENSION_VERSION
 *   3       C, the code's bytes: a multiple of 32, from 32 to
 *           READER_EXTENSION_CODE_LIMIT
 *   4       D, the data's bytes: a multiple of 4
 *   5 ...   C bytes of code, linked at READER_EXTENSION_IWRAM
 *   then    D bytes of data, which the code reads where they lie
 *   last    the checksum, by the index's rule, over every word before it
 * Start-up takes the block only when all of that holds and the checksum
 * word lies before the end of the cartridge (or of work RAM); it copies
 * the code to READER_EXTENSION_IWRAM and calls its start hook. The code
 * itself checks its data against the text before it uses any of it, so no
 * forged block makes the reader read outside the book.
 *
 * The code begins with its hooks, one ARM instruction each (a branch, or
 * "bx lr" for none). The reader calls them with the state registers of
 * reader_state.inc, which they keep unless they say otherwise; they may
 * change r0-r3, r12 and lr.
 *   +0  start: once at start-up, before the save is read; r6 = the code
 *       in the block (its header's words lie before it), r11 = the index;
 *       it may change r4-r7 and r11 too
 *   +4  keys: every frame, r1 = KeyEdge; returns r1, the keys the reader
 *       acts on, or goes on at MainLoop (draw) or WaitForKeys (nothing)
 *   +8  page drawn: the 13 lines are in BackPage, not yet shown, and
 *       SavePosition follows */
#define READER_EXTENSION_SIGNATURE_0 0x6C697551  /* "Quil" */
#define READER_EXTENSION_SIGNATURE_1 0x7478456C  /* "lExt" */
#define READER_EXTENSION_VERSION    1
#define READER_EXTENSION_HEADER_WORDS 5
#define READER_EXTENSION_CODE_LIMIT 0x2000  /* a power of two: one test checks C */
#define READER_EXTENSION_IWRAM      0x03004800  /* behind the reader's own work RAM code */
#define READER_EXTENSION_IWRAM_END  (STACK_TOP - STACK_BYTES)  /* its code and variables end here */
#define READER_HOOK_START           0
#define READER_HOOK_KEYS            4
#define READER_HOOK_PAGE_DRAWN      8
/*   +12 draw line: what DrawPage calls for each line instead of DrawLine
 *       (r0 = position, r1 = line origin; returns r0 past the line), once
 *       the start hook has set LineDrawer to it */
#define READER_HOOK_DRAW_LINE       12

/* ---- The wide font, behind the reader extension --------------------------
 * A book whose index has BOOK_AID_WIDE_TEXT writes every character beyond
 * ASCII as a glyph g of its own wide font, in two bytes that are both 0x80
 * or above: 0x80 + g / 128, then 0x80 + g % 128. So no byte of one is NUL,
 * CR or '~', and ASCII reads as in any book. The font follows the
 * extension block's checksum at once, in 32-bit little-endian words:
 *   0, 1    WIDE_FONT_SIGNATURE_0, _1 ("QuillFnt")
 *   2       WIDE_FONT_VERSION
 *   3       G, the glyphs: 1 to WIDE_GLYPH_LIMIT
 *   4       N, the notice's bytes: 0 to WIDE_NOTICE_LIMIT
 *   5 ...   G bytes, each glyph's width in columns, 1 to WIDE_GLYPH_COLUMNS;
 *           zeros up to a whole word
 *   then    G glyphs of WIDE_GLYPH_BYTES: WIDE_GLYPH_COLUMNS halfwords, the
 *           columns from the left, bit r set where row r from the top has
 *           ink (WIDE_INK); the columns beyond the glyph's width are 0
 *   then    N bytes of ASCII, the notices the fonts' licences ask to go
 *           with their glyphs; zeros up to a whole word
 *   last    the checksum, by the index's rule, over every word before it
 * A column is one halfword load from the cartridge, which a table of 16
 * words turns into the 12 bytes of a glyph strip column. The extension
 * takes the font only when all of that holds before the end of the
 * cartridge (or work RAM); a glyph number of G or more is then drawn as
 * nothing, and a lead byte without its second byte is left out. */
#define WIDE_FONT_SIGNATURE_0       0x6C697551  /* "Quil" */
#define WIDE_FONT_SIGNATURE_1       0x746E466C  /* "lFnt" */
#define WIDE_FONT_VERSION           1
#define WIDE_FONT_HEADER_WORDS      5
#define WIDE_GLYPH_LIMIT            16384
#define WIDE_NOTICE_LIMIT           4096
#define WIDE_GLYPH_COLUMNS          12
#define WIDE_GLYPH_BYTES            (2 * WIDE_GLYPH_COLUMNS)
#define WIDE_LEAD                   0x80
#define WIDE_INK                    47  /* the palette's black */

/* ---- SaveBlock: the first bytes of cartridge save memory ---------------- */
#define SAVE_SIGNATURE_BYTES        8
#define SAVE_POSITION               8   /* 32-bit little-endian offset from TextStart */
#define SAVE_POSITION_BYTES         4
/* Books with the chapter menus also keep the way back: the position before
 * the last jump (Select, Start or the chapter list), an offset as the
 * position is, under the same signature. */
#define SAVE_WAY_BACK               12
/* clang-format on */

#endif
