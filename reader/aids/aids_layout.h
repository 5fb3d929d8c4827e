/*
 * The reading aids: the progress line, "where am I" and the chapter list,
 * which a book built with them carries as a reader extension behind its
 * index (reader/reader_layout.h). This header is the one statement of
 * their data and of what they draw: the extension on the console
 * (reading_aids.c), the builder that writes the data and the preview that
 * draws the same pixels all include it. Plain C, so that each can.
 *
 * The extension's data, in 32-bit little-endian words:
 *   0       L, the text's lines (its CRs)
 *   1       K, the book index's block count, which it must equal
 *   2       C, the number of chapter lines
 *   3 ...   AIDS_TICK_WORDS words: row AIDS_TICK_ROW of the screen, 240
 *           palette indices, AIDS_INK where a chapter starts, 0 elsewhere
 *   then    K words: the CRs before each block of the index
 *   then    C words: where each chapter line starts (offsets from
 *           TextStart), increasing, each a line that starts with '~'
 * The extension takes the data only when its size is exactly that and
 * every chapter line is one in the text; otherwise the book reads as one
 * without aids.
 */
#ifndef READER_AIDS_AIDS_LAYOUT_H
#define READER_AIDS_AIDS_LAYOUT_H

#include "reader/reader_layout.h"

/* clang-format off */
#define AIDS_LINES              0
#define AIDS_BLOCKS             1
#define AIDS_CHAPTERS           2
#define AIDS_TICKS              3
#define AIDS_TICK_WORDS         (SCREEN_WIDTH / 4)
#define AIDS_HEADER_WORDS       (AIDS_TICKS + AIDS_TICK_WORDS)

/* Colours, from the reader's palette. */
#define AIDS_INK                47  /* black */
#define AIDS_TRACK              24  /* light grey: the bar not yet read */
#define AIDS_MARK               74  /* dark grey: the current chapter in the list */

/* The progress line: row 156 stays blank, row 157 has the chapter ticks,
 * rows 158 and 159 the bar, ink up to how far the top line is into the
 * text, the track after it. */
#define AIDS_TICK_ROW           157
#define AIDS_BAR_ROW            158
#define AIDS_BAR_ROWS           2

/* "Where am I": a box over the page's last three lines, a rule of ink on
 * its top row, then the chapter's title and "page N of M" with the
 * percentage. */
#define AIDS_BOX_TOP            (10 * GLYPH_ROWS)
#define AIDS_BOX_TITLE_ROW      125
#define AIDS_BOX_PAGE_ROW       140
#define AIDS_BOX_END            156
#define AIDS_BOX_TEXT_X         4

/* The chapter list: 13 entries a screen, "Back to page N" first, then the
 * chapter lines without their '~'. The entry the cursor is on has an ink
 * mark left of its text, the current chapter a grey one. */
#define AIDS_LIST_TEXT_X        8
#define AIDS_CURSOR_X           0
#define AIDS_CURSOR_WIDTH       3
#define AIDS_CURSOR_TOP         1   /* rows of the entry's 12 */
#define AIDS_CURSOR_BOTTOM      11
#define AIDS_MARK_X             4
#define AIDS_MARK_WIDTH         2
#define AIDS_MARK_TOP           3
#define AIDS_MARK_BOTTOM        9

#define AIDS_TEXT_BYTES         40  /* room for the longest line made here */
/* clang-format on */

/* floor(a * b / n) for a < n, without a library: the quotient fits 32 bits. */
static inline unsigned AidsMulDiv(unsigned a, unsigned b, unsigned n) {
  unsigned long long product = (unsigned long long)a * b;
  unsigned high = (unsigned)(product >> 32), low = (unsigned)product;
  unsigned quotient = 0, rest = 0;
  int bit;
  if (n == 0) return 0;
  for (bit = 0; bit < 64; ++bit) {
    unsigned carry = rest >> 31;
    rest = (rest << 1) | (high >> 31);
    high = (high << 1) | (low >> 31);
    low <<= 1;
    quotient <<= 1;
    if (carry || rest >= n) {
      rest -= n;
      quotient |= 1;
    }
  }
  return quotient;
}

/* Pages count 13 lines from the start of the text: the page of a line, and
 * how many there are (at least one). */
static inline unsigned AidsPageCount(unsigned lines) {
  return lines == 0 ? 1 : AidsMulDiv(lines + LINES_PER_PAGE - 1, 1, LINES_PER_PAGE);
}
static inline unsigned AidsPageOfLine(unsigned line, unsigned lines) {
  unsigned page = AidsMulDiv(line, 1, LINES_PER_PAGE) + 1, last = AidsPageCount(lines);
  return page < last ? page : last;
}

/* Appends `text`, then the decimal digits of `value`; returns the end. */
static inline char* AidsPut(char* out, const char* text) {
  while (*text != '\0') *out++ = *text++;
  return out;
}
static inline char* AidsPutNumber(char* out, unsigned value) {
  char digits[10];
  int count = 0;
  do {
    unsigned tenth = AidsMulDiv(value, 1, 10);
    digits[count++] = (char)('0' + (value - 10 * tenth));
    value = tenth;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

/* The box's second line, "page N of M, P%", and the list's first entry,
 * "Back to page N"; NUL-ended, at most AIDS_TEXT_BYTES. ASCII only: a book
 * with a character set of its own may give the codes above 127 to other
 * letters. */
static inline void AidsWhereText(char* out, unsigned page, unsigned pages, unsigned percent) {
  out = AidsPutNumber(AidsPut(out, "page "), page);
  out = AidsPutNumber(AidsPut(out, " of "), pages);
  out = AidsPutNumber(AidsPut(out, ", "), percent);
  *out++ = '%';
  *out = '\0';
}
static inline void AidsBackText(char* out, unsigned page) {
  *AidsPutNumber(AidsPut(out, "Back to page "), page) = '\0';
}

#endif
