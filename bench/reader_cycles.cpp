// The reader's size and speed, counted in the emulator core's cycles (the
// counts are exact and repeat run after run).
//
// Prints: the code's bytes; the compressed font's bytes against the room
// below 0x2000, read from the image and its PointerTable; the cycles from
// power-on to the first page for the sample; the cycles of a page turn from the
// key sample to the flip of the display page and to the end of the draw
// with its clear and save, for typical pages of the sample book and for the
// densest page, from cartridge ROM and from work RAM, beside the frame, and
// for the densest pages of books in the fullest set of their own of each
// script (Cyrillic, Greek, Latin), whose images carry the set's font; and
// the moves that walk the text (Select with no chapter ahead, Start from the
// end with none behind, Down on the last line, A on the last page) and
// power-on with the position saved near the end, in frames, for books of
// 4 MB and 30 MB (the sample 27 and 200 times) with the book index and
// without, and for the sample itself from work RAM; then the same for the
// hardest books with the index: as large as a cartridge and as work RAM
// take, of the densest lines, with a chapter line opening every 16 KiB
// block, so that Select and Start walk a whole block, start-up checks a
// chapter line in every block, and every page shown is dense. Last, the
// reading aids: the page turn with the progress line, and every key of the
// menus in a 32 MiB book of 5,000 chapters, at a position that makes the
// aids count the lines of a whole 16 KiB block. And wide books (Chinese,
// Japanese, Korean): the page turn on their densest pages, 13 lines of 20
// full-width glyphs all ink, and of 120 glyphs two columns wide (the
// narrowest the fonts have, such as ¡), the most glyphs a line can hold;
// and their power-on with fonts of 4,000 and 16,384 glyphs, which start-up
// checks.
//
// usage: quillark_reader_cycles SAMPLE.txt

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/fullest_sets.h"
#include "builder/book/book_index.h"
#include "builder/build_flags.h"
#include "builder/charset/book_font.h"
#include "builder/text/wrap_text.h"
#include "reader/reader_layout.h"
#include "reader/tests/book.h"
#include "reader/tests/console.h"

namespace {

constexpr std::uint64_t kFrameCycles = 280896;
constexpr int kStepLimit = 50'000'000;

// Length of the LZ77 stream at `at`: its header gives the decoded size,
// the groups are walked until that much is decoded.
std::size_t Lz77StreamLength(const std::vector<std::uint8_t>& image, std::size_t at) {
  const std::size_t size = ImageWord(at) >> 8;
  std::size_t in = at + 4, out = 0;
  while (out < size) {
    const std::uint8_t flags = image.at(in++);
    for (int bit = 7; bit >= 0 && out < size; --bit) {
      if (flags >> bit & 1) {
        out += (image.at(in) >> 4) + 3;
        in += 2;
      } else {
        ++out;
        ++in;
      }
    }
  }
  return in - at;
}

std::string WrappedSample(const char* path) {
  std::FILE* in = std::fopen(path, "r");
  std::FILE* out = std::tmpfile();
  if (!in || !out || WrapText(in, out, kScreenLineLimit) != 0) {
    std::fprintf(stderr, "cannot wrap %s\n", path);
    std::exit(1);
  }
  std::fclose(in);
  std::string text;
  std::rewind(out);
  for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
  std::fclose(out);
  return text;
}

template <typename Done>
void StepUntil(Console& console, Done done) {
  for (int i = 0; i < kStepLimit && !done(); ++i) console.Step();
  if (!done()) {
    std::fprintf(stderr, "the reader did not get there\n");
    std::exit(1);
  }
}

bool PageShown(const Console& console, std::uint32_t page1) {
  return (console.Read16(REG_BASE + REG_DISPCNT) & DISPCNT_PAGE1) == page1;
}

// Power-on to the flip that shows the first page.
std::uint64_t CyclesToFirstPage(const std::vector<std::uint8_t>& book, BootMode mode,
                                const std::vector<std::uint8_t>& save) {
  Console console(book, mode, save);
  StepUntil(console, [&] { return console.Read16(REG_BASE + REG_DISPCNT) == (DISPCNT_MODE4 | DISPCNT_BG2); });
  return console.Cycles();
}

struct Turn {
  std::uint64_t toFlip = 0;
  std::uint64_t toEnd = 0;
};

// Presses `keys` and counts from the key sample that sees them to the flip
// and to the wait for the next frame.
Turn MeasureTurn(Console& console, std::uint32_t keys) {
  const std::uint32_t sample = SymbolAddress("SampleKeys");
  const std::uint32_t wait = sample - 4;  // the VBlankIntrWait before it
  const std::uint32_t page = console.Read16(REG_BASE + REG_DISPCNT) & DISPCNT_PAGE1;
  console.SetKeys(keys);
  StepUntil(console, [&] { return console.Pc() == sample; });
  const std::uint64_t start = console.Cycles();
  StepUntil(console, [&] { return !PageShown(console, page); });
  Turn turn;
  turn.toFlip = console.Cycles() - start;
  StepUntil(console, [&] { return console.Pc() == wait; });
  turn.toEnd = console.Cycles() - start;
  console.SetKeys(0);
  console.RunFrames(2);
  return turn;
}

// The slowest and the mean of `count` page turns with A from the start.
void PrintTurns(const char* what, const std::vector<std::uint8_t>& book, BootMode mode, int count) {
  Console console(book, mode);
  if (!console.WaitForFirstPage()) std::exit(1);
  Turn slowest, sum;
  for (int i = 0; i < count; ++i) {
    const Turn turn = MeasureTurn(console, KEY_A);
    slowest.toFlip = std::max(slowest.toFlip, turn.toFlip);
    slowest.toEnd = std::max(slowest.toEnd, turn.toEnd);
    sum.toFlip += turn.toFlip;
    sum.toEnd += turn.toEnd;
  }
  std::printf("  %-28s %-9s  to flip %7llu mean %7llu max   to end %7llu mean %7llu max  (%.0f%% of a frame)\n",
              what, BootModeName(mode), static_cast<unsigned long long>(sum.toFlip / count),
              static_cast<unsigned long long>(slowest.toFlip), static_cast<unsigned long long>(sum.toEnd / count),
              static_cast<unsigned long long>(slowest.toEnd), 100.0 * slowest.toEnd / kFrameCycles);
}

// Cycles from `start` until the reader has shown a new page and waits for
// the next frame: counted instruction by instruction for the first frames,
// then frame by frame, which gives a bound (marked "about") to the frame.
struct Span {
  double frames = 0;
  bool exact = true;
};

Span UntilShownAndWaiting(Console& console, std::uint64_t start, std::uint32_t pageBefore) {
  const std::uint32_t wait = SymbolAddress("SampleKeys") - 4;  // the VBlankIntrWait
  const auto done = [&] { return !PageShown(console, pageBefore) && console.Pc() == wait; };
  const std::uint64_t exactLimit = start + 12 * kFrameCycles;
  while (!done() && console.Cycles() < exactLimit) console.Step();
  if (done()) return {static_cast<double>(console.Cycles() - start) / kFrameCycles, true};
  for (int frame = 0; frame < 100000 && PageShown(console, pageBefore); ++frame) console.RunFrames(1);
  console.RunFrames(1);
  return {static_cast<double>(console.Cycles() - start) / kFrameCycles, false};
}

// A book started with its position saved at `offset`, then `keys` pressed
// (none: the start itself is measured, from power-on).
Span Measure(const std::vector<std::uint8_t>& book, BootMode mode, std::uint32_t offset, std::uint32_t keys) {
  Console console(book, mode, SignedSave(offset));
  if (keys == 0) return UntilShownAndWaiting(console, 0, DISPCNT_PAGE1);
  if (!console.WaitForFirstPage(100000)) std::exit(1);
  const std::uint32_t page = console.Read16(REG_BASE + REG_DISPCNT) & DISPCNT_PAGE1;
  console.SetKeys(keys);
  const std::uint32_t sample = SymbolAddress("SampleKeys");
  StepUntil(console, [&] { return console.Pc() == sample; });
  return UntilShownAndWaiting(console, console.Cycles(), page);
}

std::string Cell(const Span& span) {
  char text[32];
  std::snprintf(text, sizeof text, span.exact ? "%.2f" : "about %.0f", span.frames);
  return text;
}

// One row: the four moves and power-on, for `text` as a book of `kind`.
void PrintMoves(const char* name, const std::string& text, BookKind kind, BootMode mode) {
  const std::vector<std::uint8_t> book = MakeBook(text, kind);
  const std::uint32_t lastLine = static_cast<std::uint32_t>(text.rfind('\r', text.size() - 2) + 1);
  const std::uint32_t nearEnd = static_cast<std::uint32_t>(text.rfind('\r', text.size() - 2000) + 1);
  std::printf("  %-22s %-9s %-8s %12s %12s %12s %12s %12s\n", name, BootModeName(mode), BookKindName(kind),
              Cell(Measure(book, mode, 0, KEY_SELECT)).c_str(),
              Cell(Measure(book, mode, lastLine, KEY_START)).c_str(),
              Cell(Measure(book, mode, lastLine, KEY_DOWN)).c_str(),
              Cell(Measure(book, mode, lastLine, KEY_A)).c_str(), Cell(Measure(book, mode, nearEnd, 0)).c_str());
  std::fflush(stdout);
}

// As many whole index blocks as a book file of `fileLimit` bytes holds, each
// a chapter line and then the densest lines (17 x 14 + 2 pixels), filled
// up to the block's end with one short line.
std::string HardestIndexedText(long long fileLimit) {
  const std::string chapter = "~" + std::string(16, '\x89') + "!\r";
  const std::string dense = std::string(17, '\x89') + "!\r";
  std::string block = chapter;
  while (block.size() + dense.size() < BOOK_INDEX_BLOCK) block += dense;
  block += std::string(BOOK_INDEX_BLOCK - block.size() - 1, '!') + "\r";
  std::string text;
  for (std::uint32_t n = LongestIndexedText(fileLimit) / BOOK_INDEX_BLOCK; n > 0; --n) text += block;
  return text;
}

// A book of `chapters` chapters, each a chapter line and dense lines, as
// long as a file of `fileLimit` bytes with the aids' block takes.
std::string AidsBenchText(int chapters, long long fileLimit) {
  const std::string dense = std::string(17, '\x89') + "!\r";
  const long long room = LongestIndexedText(fileLimit) - 64 * 1024;  // the block's room
  const long long perChapter = room / chapters;
  std::string text;
  text.reserve(static_cast<std::size_t>(room));
  for (int chapter = 1; chapter <= chapters; ++chapter) {
    const std::size_t end = text.size() + static_cast<std::size_t>(perChapter);
    text += "~Chapter " + std::to_string(chapter) + "\r";
    while (text.size() + dense.size() <= end) text += dense;
  }
  return text;
}

// `keys`, pressed after `before` (each pressed and released) from a
// position saved at `offset`: frames until shown.
Span MeasureAfter(const std::vector<std::uint8_t>& book, BootMode mode, std::uint32_t offset,
                  const std::vector<std::uint32_t>& before, std::uint32_t keys) {
  Console console(book, mode, SignedSave(offset));
  if (!console.WaitForFirstPage(100000)) std::exit(1);
  for (std::uint32_t key : before) console.Press(key);
  const std::uint32_t page = console.Read16(REG_BASE + REG_DISPCNT) & DISPCNT_PAGE1;
  console.SetKeys(keys);
  const std::uint32_t sample = SymbolAddress("SampleKeys");
  StepUntil(console, [&] { return console.Pc() == sample; });
  return UntilShownAndWaiting(console, console.Cycles(), page);
}

void PrintAids(const char* name, const std::string& text, BootMode mode) {
  const std::vector<std::uint8_t> book = MakeAidsBook(text, BOOK_AID_PROGRESS_LINE | BOOK_AID_MENUS);
  // The last line start before the end of a block in the middle of the
  // book: the aids count the CRs of the whole block before it.
  const std::size_t blockEnd = (text.size() / BOOK_INDEX_BLOCK / 2) * BOOK_INDEX_BLOCK;
  const std::uint32_t late = static_cast<std::uint32_t>(text.rfind('\r', blockEnd - 2) + 1);
  struct Key {
    const char* name;
    std::vector<std::uint32_t> before;
    std::uint32_t keys;
  };
  const std::vector<Key> keys = {
      {"A, with the bar", {}, KEY_A},
      {"Right: where am I", {}, KEY_RIGHT},
      {"a key closing it", {KEY_RIGHT}, KEY_B},
      {"Left: the list", {KEY_SELECT}, KEY_LEFT},
      {"Down in the list", {KEY_SELECT, KEY_LEFT}, KEY_DOWN},
      {"R in the list", {KEY_SELECT, KEY_LEFT}, KEY_R},
      {"A in the list", {KEY_SELECT, KEY_LEFT, KEY_DOWN}, KEY_A},
      {"B closing the list", {KEY_SELECT, KEY_LEFT}, KEY_B},
      {"Select (keeps the way back)", {}, KEY_SELECT},
  };
  for (const Key& key : keys) {
    std::printf("  %-22s %-9s %-28s %10s\n", name, BootModeName(mode), key.name,
                Cell(MeasureAfter(book, mode, late, key.before, key.keys)).c_str());
    std::fflush(stdout);
  }
}

}  // namespace

// Four pages of lines of `count` wide glyphs `glyph`.
std::string WidePages(int glyph, int count) {
  std::string line;
  for (int i = 0; i < count; ++i) line += WideCharacter(glyph);
  std::string text;
  for (int i = 0; i < 4 * LINES_PER_PAGE; ++i) text += line + "\r";
  return text;
}

// The densest pages of a book in the fullest set of `script`: 13 lines of
// the set's widest glyph, each as long as the screen, and 13 lines of its
// narrowest letter beyond Windows-1252, the most glyphs a line holds; the
// book carries the set's font in its image.
void PrintSetTurns(const char* name, Script script, BootMode mode) {
  const BookCharset charset = ChooseBookCharset(EveryLetterOf(script));
  const BookFont font = FontOf(charset);
  const auto image = MakeBookImage(font);
  int widest = 0x80, narrowest = 0;
  for (int code = 0x80; code < 0x100; ++code) {
    if (charset.characters()[code - 0x80] == 0) continue;
    if (font.widths[code - 32] > font.widths[widest - 32]) widest = code;
    if (narrowest == 0 || font.widths[code - 32] < font.widths[narrowest - 32]) narrowest = code;
  }
  for (int code : {widest, narrowest}) {
    const int width = font.widths[code - 32];
    const std::string line = std::string((SCREEN_WIDTH + width - 1) / width, static_cast<char>(code)) + "\r";
    std::string text;
    for (int i = 0; i < 4 * LINES_PER_PAGE; ++i) text += line;
    std::vector<std::uint8_t> book(image.size() + text.size() + 1, 0);  // the NUL last
    std::copy(image.begin(), image.end(), book.begin());
    std::copy(text.begin(), text.end(), book.begin() + image.size());
    const std::string what =
        std::string(name) + (code == widest ? ", widest " : ", narrowest ") + std::to_string(width) + " px";
    PrintTurns(what.c_str(), book, mode, 3);
  }
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SAMPLE.txt\n", argv[0]);
    return 2;
  }
  const std::vector<std::uint8_t>& image = ReaderImageBytes();
  const std::uint32_t in_place = SymbolAddress("IwramCodeImage") - IMAGE_CODE_ADDRESS;
  const std::uint32_t in_iwram = SymbolAddress("IwramCodeEnd") - SymbolAddress("IwramCodeStart");
  const std::size_t font = ImageWord(IMAGE_POINTER_TABLE + PT_FONT) & 0x00FFFFFF;
  const std::size_t font_bytes = Lz77StreamLength(image, font);
  std::printf("Reader image\n");
  std::printf("  code                %5u bytes (%u run in place, %u copied to internal work RAM)\n",
              in_place + in_iwram, in_place, in_iwram);
  std::printf("  compressed font     %5zu bytes at 0x%04zX; room below 0x2000: %zu bytes, %zu left\n", font_bytes,
              font, IMAGE_BYTES - font, IMAGE_BYTES - font - font_bytes);
  // Emulators and flash cartridges look for the save type's id in the padding.
  const std::string id = "SRAM_V";
  const auto at = std::search(image.begin() + font + font_bytes, image.end(), id.begin(), id.end());
  if (at != image.end()) {
    const std::size_t id_offset = at - image.begin();
    std::printf("  save-type id        at 0x%04zX: %zu bytes left between the font and the id\n", id_offset,
                id_offset - font - font_bytes);
  }

  const std::string sample = WrappedSample(argv[1]);

  std::printf("Power-on to the first page (one second is 16,777,216 cycles)\n");
  for (BootMode mode : {BootMode::kCartridge, BootMode::kMultiboot}) {
    std::printf("  sample book, %6zu bytes, blank save, %-9s %9llu cycles\n", sample.size(), BootModeName(mode),
                static_cast<unsigned long long>(CyclesToFirstPage(MakeBook(sample), mode, {})));
  }

  std::printf("Page turn with A, cycles from the key sample (one frame is %llu cycles)\n",
              static_cast<unsigned long long>(kFrameCycles));
  for (BootMode mode : {BootMode::kCartridge, BootMode::kMultiboot}) {
    PrintTurns("sample book, first 30 pages", MakeBook(sample), mode, 30);
    PrintTurns("densest page", MakeBook(DensestPages(4)), mode, 3);
  }
  std::printf("Page turn with A in a book's own set, its densest pages\n");
  for (BootMode mode : {BootMode::kCartridge, BootMode::kMultiboot}) {
    PrintSetTurns("Cyrillic", Script::Cyrillic, mode);
    PrintSetTurns("Greek", Script::Greek, mode);
    PrintSetTurns("Latin", Script::Latin, mode);
  }

  std::printf(
      "Moves that walk the text, and power-on, in frames from the key sample (or power-on)\n"
      "to the page shown and the reader waiting again; the sample has no chapter\n");
  std::printf("  %-22s %-9s %-8s %12s %12s %12s %12s %12s\n", "book", "from", "index", "Select", "Start",
              "Down at last", "A at last", "power-on");
  for (BookKind kind : {BookKind::kPlain, BookKind::kIndexed}) {
    PrintMoves("sample, 150 KB", sample, kind, BootMode::kMultiboot);
  }
  std::string times27, times200;
  for (int i = 0; i < 27; ++i) times27 += sample;
  for (int i = 0; i < 200; ++i) times200 += sample;
  for (BookKind kind : {BookKind::kPlain, BookKind::kIndexed})
    PrintMoves("4 MB, the sample x27", times27, kind, BootMode::kCartridge);
  for (BookKind kind : {BookKind::kPlain, BookKind::kIndexed})
    PrintMoves("30 MB, the sample x200", times200, kind, BootMode::kCartridge);
  std::printf("The hardest books with the index: dense lines, a chapter line opening each 16 KiB\n");
  PrintMoves("fills work RAM", HardestIndexedText(256 * 1024), BookKind::kIndexed, BootMode::kMultiboot);
  PrintMoves("fills the cartridge", HardestIndexedText(kCartridgeLimit), BookKind::kIndexed, BootMode::kCartridge);

  std::printf("The reading aids (--progress --menus): page turn with A, cycles from the key sample\n");
  for (BootMode mode : {BootMode::kCartridge, BootMode::kMultiboot}) {
    PrintTurns("densest page, with the bar", MakeAidsBook(DensestPages(4), BOOK_AID_PROGRESS_LINE), mode, 3);
  }
  std::printf(
      "Every key of the aids, in frames from the key sample to the page shown and the\n"
      "reader waiting again, at a position behind a whole 16 KiB block of lines\n");
  PrintAids("32 MiB, 5000 chapters", AidsBenchText(5000, kCartridgeLimit), BootMode::kCartridge);
  PrintAids("work RAM, 100 chapters", AidsBenchText(100, 256 * 1024), BootMode::kMultiboot);

  std::printf("Wide books: page turn with A, cycles from the key sample\n");
  WideFont wideFont;
  wideFont.widths = {WIDE_GLYPH_COLUMNS, 2};
  wideFont.columns.assign(2 * WIDE_GLYPH_COLUMNS, 0x0FFF);
  std::printf("Wide books: power-on to the first page, the font checked at start-up\n");
  for (int glyphs : {4000, WIDE_GLYPH_LIMIT}) {
    WideFont many;
    many.widths.assign(glyphs, WIDE_GLYPH_COLUMNS);
    many.columns.assign(static_cast<std::size_t>(glyphs) * WIDE_GLYPH_COLUMNS, 0x0555);
    const std::uint64_t cycles = CyclesToFirstPage(MakeWideBook(WidePages(0, 20), many), BootMode::kCartridge, {});
    std::printf("  %5d glyphs, Cartridge  %9llu cycles (%.1f frames)\n", glyphs,
                static_cast<unsigned long long>(cycles), static_cast<double>(cycles) / kFrameCycles);
  }
  for (BootMode mode : {BootMode::kCartridge, BootMode::kMultiboot}) {
    PrintTurns("densest wide page, 20 a line", MakeWideBook(WidePages(0, 20), wideFont), mode, 3);
    PrintTurns("2-column glyphs, 120 a line", MakeWideBook(WidePages(1, SCREEN_WIDTH / 2), wideFont), mode, 3);
  }
  return 0;
}
