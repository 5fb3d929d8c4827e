/*
 * The reading aids on the console: the progress line, "where am I" (Right)
 * and the chapter list (Left) with the way back. A reader extension
 * (reader/reader_layout.h): start-up copies this code into work RAM and the
 * reader calls it through aids_hooks.S. aids_layout.h gives the data and
 * the pixels.
 *
 * The reader's state registers are the reader's own variables here too;
 * the build keeps the compiler off r4-r10 (-ffixed), so that they pass
 * through every call unchanged.
 */
#include "reader/aids/aids_calls.h"
#include "reader/aids/aids_layout.h"

typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned u32;

register const u8* ReadingPosition asm("r4");
register u8* BackPage asm("r7");
register const u8* TextStart asm("r8");
register const u32* Pointers asm("r10");

/* The reader's routines (reader_iwram.S). */
const u8* DrawLineTo(const u8* position, u8* origin, u8* clip);
void ClearPage(u32 unused, u8* page);

const u8* (*DrawTextLine)(const u8* position, u8* origin, u8* clip) = DrawLineTo;

enum { kNoOverlay, kWhere, kList };

static struct {
  u32 aids; /* BOOK_AID_* once the data holds, else 0 */
  u32 length, lines, blocks, chapters;
  const u32* linesBefore;
  const u32* chapterAt;
  const u8* ticks;
  u32 wayBack;  /* an offset from TextStart */
  u32 jumpFrom; /* 1 + the offset a Select, Start or list jump left; 0 for none */
  u32 overlay;
  u32 cursor; /* the chapter list's entry */
  char text[AIDS_TEXT_BYTES];
} s;

static u32 Offset(void) { return (u32)(ReadingPosition - TextStart); }

/* The start of the line that holds byte `offset`, or 0 beyond the text:
 * what start-up makes of a saved position. */
static u32 LineStartOf(u32 offset) {
  if (offset >= s.length) return 0;
  while (offset > 0 && TextStart[offset - 1] != CHAR_CR) --offset;
  return offset;
}

/* The CRs in `words` words: a byte of w ^ 0x0D0D0D0D is 0 exactly where w
 * holds a CR, and each zero byte leaves its bit 7 set below, which the
 * multiplication adds up in the top byte. A word at a time, so that a whole
 * block of the cartridge is counted in a quarter of a frame. */
static u32 CrsIn(const u32* word, u32 words) {
  u32 count = 0;
  while (words-- > 0) {
    u32 x = *word++ ^ 0x0D0D0D0Du;
    u32 zero = ~(((x & 0x7F7F7F7Fu) + 0x7F7F7F7Fu) | x | 0x7F7F7F7Fu);
    count += ((zero >> 7) * 0x01010101u) >> 24;
  }
  return count;
}

/* How many CRs lie before `offset`: the block's count from the data, then
 * the block's bytes up to it (the text and its blocks start on words). */
static u32 LineOf(u32 offset) {
  u32 block = offset >> BOOK_INDEX_BLOCK_BITS, line, words;
  const u8* at;
  if (block >= s.blocks) return s.lines;
  at = TextStart + (block << BOOK_INDEX_BLOCK_BITS);
  words = (offset - (block << BOOK_INDEX_BLOCK_BITS)) >> 2;
  line = s.linesBefore[block] + CrsIn((const u32*)at, words);
  for (at += 4 * words; at < TextStart + offset; ++at) line += *at == CHAR_CR;
  return line;
}

static u32 PageOf(u32 offset) { return AidsPageOfLine(LineOf(offset), s.lines); }

/* The number of chapter lines at or before `offset`: the list entry of the
 * chapter it lies in (0, the way back's entry, before the first). */
static u32 ChaptersUpTo(u32 offset) {
  u32 low = 0, high = s.chapters;
  while (low < high) {
    u32 middle = (low + high) >> 1;
    if (s.chapterAt[middle] <= offset) low = middle + 1;
    else high = middle;
  }
  return low;
}

void AidsStart(const u32* data, u32 bytes, const u32* index) {
  const volatile u8* save = (const volatile u8*)SRAM_BASE;
  const u8* signature = (const u8*)Pointers[PT_SAVE_SIGNATURE / 4];
  u32 length = index[3], blocks = index[4], words = bytes >> 2, i;
  const u32* chapterAt;
  if ((bytes & 3) != 0 || words < AIDS_HEADER_WORDS || data[AIDS_BLOCKS] != blocks) return;
  if (words - AIDS_HEADER_WORDS < blocks || words - AIDS_HEADER_WORDS - blocks != data[AIDS_CHAPTERS]) return;
  chapterAt = data + AIDS_HEADER_WORDS + blocks;
  for (i = 0; i < data[AIDS_CHAPTERS]; ++i) {
    u32 at = chapterAt[i];
    if (at >= length || (i > 0 && at <= chapterAt[i - 1])) return;
    if (TextStart[at] != CHAR_CHAPTER_MARK || (at > 0 && TextStart[at - 1] != CHAR_CR)) return;
  }
  s.length = length;
  s.blocks = blocks;
  s.lines = data[AIDS_LINES];
  s.chapters = data[AIDS_CHAPTERS];
  s.ticks = (const u8*)(data + AIDS_TICKS);
  s.linesBefore = data + AIDS_HEADER_WORDS;
  s.chapterAt = chapterAt;
  s.aids = index[BOOK_INDEX_HEADER_WORDS + 2 * blocks] & (BOOK_AID_PROGRESS_LINE | BOOK_AID_MENUS);
  /* The way back counts only under the save's signature, as the position. */
  for (i = 0; i < SAVE_SIGNATURE_BYTES && save[i] == signature[i]; ++i) {
  }
  if (i == SAVE_SIGNATURE_BYTES) {
    u32 offset = 0;
    for (i = SAVE_POSITION_BYTES; i > 0; --i) offset = offset << 8 | save[SAVE_WAY_BACK + i - 1];
    s.wayBack = LineStartOf(offset);
  }
}

/* ---- Drawing, into BackPage ---------------------------------------------- */

static void SetPixel(u32 x, u32 y, u32 colour) {
  volatile u16* pair = (volatile u16*)(BackPage + y * SCREEN_WIDTH + (x & ~1u));
  u16 value = *pair;
  *pair = (x & 1) ? (u16)((value & 0x00FF) | colour << 8) : (u16)((value & 0xFF00) | colour);
}

static void FillRows(u32 top, u32 end, u32 colour) {
  volatile u32* word = (volatile u32*)(BackPage + top * SCREEN_WIDTH);
  volatile u32* stop = (volatile u32*)(BackPage + end * SCREEN_WIDTH);
  u32 four = colour * 0x01010101u;
  while (word < stop) *word++ = four;
}

static void Block(u32 x, u32 width, u32 top, u32 bottom, u32 colour) {
  u32 y, i;
  for (y = top; y < bottom; ++y) {
    for (i = 0; i < width; ++i) SetPixel(x + i, y, colour);
  }
}

static void Text(const void* text, u32 x, u32 y) {
  u8* row = BackPage + y * SCREEN_WIDTH;
  DrawTextLine((const u8*)text, row + x, row + SCREEN_WIDTH);
}

static void DrawBar(void) {
  u32 filled = AidsMulDiv(Offset(), SCREEN_WIDTH, s.length), x, y;
  volatile u16* ticks = (volatile u16*)(BackPage + AIDS_TICK_ROW * SCREEN_WIDTH);
  for (x = 0; x < SCREEN_WIDTH; x += 2) ticks[x >> 1] = (u16)(s.ticks[x] | s.ticks[x + 1] << 8);
  for (y = AIDS_BAR_ROW; y < AIDS_BAR_ROW + AIDS_BAR_ROWS; ++y) {
    volatile u16* row = (volatile u16*)(BackPage + y * SCREEN_WIDTH);
    for (x = 0; x < SCREEN_WIDTH; x += 2) {
      u32 left = x < filled ? AIDS_INK : AIDS_TRACK, right = x + 1 < filled ? AIDS_INK : AIDS_TRACK;
      row[x >> 1] = (u16)(left | right << 8);
    }
  }
}

static void DrawWhere(void) {
  u32 offset = Offset(), chapter = ChaptersUpTo(offset);
  FillRows(AIDS_BOX_TOP, AIDS_BOX_END, 0);
  FillRows(AIDS_BOX_TOP, AIDS_BOX_TOP + 1, AIDS_INK);
  Text(chapter > 0 ? TextStart + s.chapterAt[chapter - 1] + 1 : TextStart, AIDS_BOX_TEXT_X, AIDS_BOX_TITLE_ROW);
  AidsWhereText(s.text, PageOf(offset), AidsPageCount(s.lines), AidsMulDiv(offset, 100, s.length));
  Text(s.text, AIDS_BOX_TEXT_X, AIDS_BOX_PAGE_ROW);
}

static void DrawList(void) {
  u32 entries = s.chapters + 1, current = ChaptersUpTo(Offset());
  u32 top = AidsMulDiv(s.cursor, 1, LINES_PER_PAGE) * LINES_PER_PAGE, line;
  ClearPage(0, BackPage);
  for (line = 0; line < LINES_PER_PAGE && top + line < entries; ++line) {
    u32 entry = top + line, y = line * GLYPH_ROWS;
    if (entry == 0) {
      AidsBackText(s.text, PageOf(s.wayBack));
      Text(s.text, AIDS_LIST_TEXT_X, y);
    } else {
      Text(TextStart + s.chapterAt[entry - 1] + 1, AIDS_LIST_TEXT_X, y);
    }
    if (entry == s.cursor) {
      Block(AIDS_CURSOR_X, AIDS_CURSOR_WIDTH, y + AIDS_CURSOR_TOP, y + AIDS_CURSOR_BOTTOM, AIDS_INK);
    }
    if (entry == current && entry > 0) {
      Block(AIDS_MARK_X, AIDS_MARK_WIDTH, y + AIDS_MARK_TOP, y + AIDS_MARK_BOTTOM, AIDS_MARK);
    }
  }
}

/* After the page's lines, before it is shown and the position saved. */
void AidsPageDrawn(void) {
  volatile u8* save = (volatile u8*)SRAM_BASE;
  u32 i;
  if (s.aids == 0) return;
  if (s.jumpFrom != 0) {
    if (s.jumpFrom - 1 != Offset()) s.wayBack = s.jumpFrom - 1;
    s.jumpFrom = 0;
  }
  if (s.overlay == kList) DrawList();
  if (s.overlay == kWhere) DrawWhere();
  if (s.aids & BOOK_AID_PROGRESS_LINE) DrawBar();
  if (s.aids & BOOK_AID_MENUS) {
    for (i = 0; i < SAVE_POSITION_BYTES; ++i) save[SAVE_WAY_BACK + i] = (u8)(s.wayBack >> (8 * i));
  }
}

/* ---- Keys ------------------------------------------------------------------ */

static u32 ListKeys(u32 edge) {
  u32 last = s.chapters;
  if (edge & KEY_DOWN) {
    if (s.cursor < last) ++s.cursor;
  } else if (edge & KEY_UP) {
    if (s.cursor > 0) --s.cursor;
  } else if (edge & KEY_R) {
    s.cursor = last - s.cursor > LINES_PER_PAGE ? s.cursor + LINES_PER_PAGE : last;
  } else if (edge & KEY_L) {
    s.cursor = s.cursor > LINES_PER_PAGE ? s.cursor - LINES_PER_PAGE : 0;
  } else if (edge & KEY_A) {
    s.jumpFrom = Offset() + 1;
    ReadingPosition = TextStart + (s.cursor == 0 ? s.wayBack : s.chapterAt[s.cursor - 1]);
    s.overlay = kNoOverlay;
  } else if (edge & (KEY_B | KEY_LEFT)) {
    s.overlay = kNoOverlay;
  } else {
    return AIDS_KEYS_DONE;
  }
  return AIDS_KEYS_DRAW;
}

u32 AidsKeys(u32 edge) {
  const u32 moves = KEY_DOWN | KEY_UP | KEY_R | KEY_L | KEY_A | KEY_B;
  if ((s.aids & BOOK_AID_MENUS) == 0) return AIDS_KEYS_PASS;
  if (s.overlay == kWhere) {
    s.overlay = kNoOverlay; /* the key that closes it does nothing else */
    return AIDS_KEYS_DRAW;
  }
  if (s.overlay == kList) return ListKeys(edge);
  if (edge & (moves | KEY_SELECT | KEY_START)) {
    /* The reader's own keys, in its order: Select and Start jump. */
    if ((edge & moves) == 0) s.jumpFrom = Offset() + 1;
    return AIDS_KEYS_PASS;
  }
  if (edge & KEY_RIGHT) {
    s.overlay = kWhere;
    return AIDS_KEYS_DRAW;
  }
  if (edge & KEY_LEFT) {
    s.overlay = kList;
    s.cursor = ChaptersUpTo(Offset());
    return AIDS_KEYS_DRAW;
  }
  return AIDS_KEYS_PASS;
}
