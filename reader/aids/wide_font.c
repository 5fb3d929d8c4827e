/*
 * Start-up of a wide book (reader/reader_layout.h, "The wide font"): the
 * font behind the extension block is taken only when its header, size,
 * checksum and widths hold before the end of the cartridge (or work RAM);
 * then the page's lines and the aids' titles are drawn by the wide drawer
 * (wide_line.S). Otherwise the book reads as one without wide text.
 */
#include "reader/aids/aids_calls.h"
#include "reader/reader_layout.h"

typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned u32;

register const u8* TextStart asm("r8");

/* The reader's (reader_iwram.S). */
extern u32 LineDrawer;

/* The wide drawer's (wide_line.S). */
extern struct {
  u32 glyphs;
  const u8* widths;
  const u16* art;
} WideFont;
const u8* WideDrawLineTo(const u8* position, u8* origin, u8* clip);

void WideStart(const u32* font, const u32* index) {
  u32 end = (u32)TextStart < ROM_BASE ? BOOK_INDEX_EWRAM_END : BOOK_INDEX_ROM_END;
  u32 features = index[BOOK_INDEX_HEADER_WORDS + 2 * index[4]], glyphs, notice, words, i, sum;
  const u8* widths;
  if ((features & BOOK_AID_WIDE_TEXT) == 0) return;
  if (((u32)font & 3) != 0 || (u32)font >= end || end - (u32)font <= 4 * WIDE_FONT_HEADER_WORDS) return;
  if (font[0] != WIDE_FONT_SIGNATURE_0 || font[1] != WIDE_FONT_SIGNATURE_1 || font[2] != WIDE_FONT_VERSION) return;
  glyphs = font[3];
  notice = font[4];
  if (glyphs == 0 || glyphs > WIDE_GLYPH_LIMIT || notice > WIDE_NOTICE_LIMIT) return;
  words = WIDE_FONT_HEADER_WORDS + ((glyphs + 3) >> 2) + glyphs * (WIDE_GLYPH_BYTES / 4) + ((notice + 3) >> 2);
  if (words >= (end - (u32)font) >> 2) return; /* the checksum word lies before the end */
  for (sum = 0, i = 0; i < words; ++i) sum = (sum << 1 | sum >> 31) + font[i];
  if (sum != font[words]) return;
  widths = (const u8*)(font + WIDE_FONT_HEADER_WORDS);
  for (i = 0; i < glyphs; ++i) {
    if (widths[i] == 0 || widths[i] > WIDE_GLYPH_COLUMNS) return;
  }
  WideFont.glyphs = glyphs;
  WideFont.widths = widths;
  WideFont.art = (const u16*)(font + WIDE_FONT_HEADER_WORDS + ((glyphs + 3) >> 2));
  DrawTextLine = WideDrawLineTo;
  LineDrawer = READER_EXTENSION_IWRAM + READER_HOOK_DRAW_LINE;
}
