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

/* ---- SaveBlock: the first bytes of cartridge save memory ---------------- */
#define SAVE_SIGNATURE_BYTES        8
#define SAVE_POSITION               8   /* 32-bit little-endian offset from TextStart */
#define SAVE_POSITION_BYTES         4

#endif
