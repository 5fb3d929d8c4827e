// The reader under random books, save blocks, keys and power cycles, in the
// emulator core from the cartridge and from work RAM. Books are random
// bytes through the real WrapText, most with the book index behind the NUL
// as the builder writes it, some without, some with an index damaged in one
// of the ways below; behind the text's NUL lies a watched area, and behind
// the index a poison area.
//
// At start-up the reader must take a sound index and refuse every damaged
// one, walking the text instead, and the preview's AcceptBookIndex must
// take exactly the index the reader takes. Some books carry the reading aids behind
// their index (random ones of the progress line and the menus, whose
// overlays the random keys open and close), some of them with the aids'
// block damaged, which the reader must refuse, reading the book as one
// without aids. Some are wide books (random glyphs of the tests' wide font,
// glyph numbers beyond it, lead bytes without their second byte, ASCII),
// some of them with the font damaged (a bit, or a field with its checksum
// made right), which the reader must refuse, drawing the text as any other.
//
// After every frame: nothing read behind the NUL but a sound index (and its
// aids), video memory outside the two pages untouched, and the saved
// offset a line start inside the text, and so the way back in a book with
// the menus.
// Every few frames a move key must redraw, and the page shown must be the
// one at the saved offset, and the move must end where the text says it
// does (the same with the index as without). After every power cycle, also one cut in the
// middle of the four byte writes of a save, the reader must start on the
// line that holds the saved offset, or at the text's start.
//
// QUILLARK_FUZZ_SEED picks the run (fixed by default, so that a CI run
// repeats); QUILLARK_READER_FUZZ_BOOKS is the number of books per boot mode,
// and QUILLARK_READER_FUZZ_SECONDS, when set, stops starting new books
// after that time, so that a slow machine takes no longer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "builder/book/book_index.h"
#include "builder/book/reading_aids.h"
#include "builder/text/wrap_text.h"
#include "fuzz/reader/watched_console.h"
#include "fuzz/stage_io.h"
#include "preview/accept_book_index.h"
#include "preview/aids_renderer.h"
#include "preview/loaded_book.h"
#include "reader/reader_layout.h"
#include "reader/tests/book.h"

namespace {

constexpr std::uint32_t kPoisonBytes = 64;
constexpr int kFramesPerBook = 400;
constexpr int kFramesBetweenAnswers = 60;
constexpr int kFirstPageFrames = 120;   // start-up and the first page
constexpr int kAnswerFrames = 4;        // a move key until the redraw
constexpr int kSaveSettleSteps = 2000;  // a frame may end inside a save
constexpr int kStepsToSave = 2 * 280896;
constexpr int kStepsInSave = 24;  // SavePosition's few instructions, and past them

constexpr std::uint32_t kMoveKeys[] = {KEY_DOWN, KEY_UP, KEY_A, KEY_R, KEY_L, KEY_B, KEY_SELECT, KEY_START};

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 0) : fallback;
}

using Random = std::mt19937_64;

int Below(Random& random, int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); }

// Source bytes of one of several shapes; the wrapper makes the book of them.
std::string RandomSource(Random& random) {
  const int shape = Below(random, 7);
  const int size = Below(random, 8) == 0 ? Below(random, 20000) : Below(random, 3000);
  std::string source;
  switch (shape) {
    case 0:  // empty
      break;
    case 1:  // any byte values
      for (int i = 0; i < size; ++i) source += static_cast<char>(random());
      break;
    case 2:  // no line ends at all: lines only where the wrapper cuts
      for (int i = 0; i < size; ++i) {
        char c = static_cast<char>(random());
        source += c == '\r' || c == '\n' ? 'x' : c;
      }
      break;
    case 3:  // only chapter lines
      while (static_cast<int>(source.size()) < size) {
        source += "~" + std::string(Below(random, 40), static_cast<char>(' ' + Below(random, 95))) + "\n";
      }
      break;
    case 4: {  // several of the index's blocks, chapters far apart
      const int big = 20000 + Below(random, 40000);
      while (static_cast<int>(source.size()) < big) {
        source += Below(random, 400) == 0 ? "\n~Part\n" : Below(random, 12) == 0 ? "\n" : "word ";
      }
      break;
    }
    default: {  // words, line ends in runs, chapters at some line starts
      static const char* const kPieces[] = {"word", " ", "  ", "-",   "\t",       "\r\n",     "\n\n\n",
                                            "\r",   "~", "Mm", "lll", "\x89\x89", "~Chapter", "\x01"};
      while (static_cast<int>(source.size()) < size) source += kPieces[Below(random, 14)];
    }
  }
  return source;
}

std::string Wrapped(const std::string& source) {
  return RunStageInMemory([](ByteInput& in, std::FILE* out) { return WrapText(in, out, kScreenLineLimit); },
                          source);
}

bool IsLineStartInText(const std::string& text, std::uint32_t offset) {
  return offset < text.size() && (offset == 0 || text[offset - 1] == '\r');
}

// The line start at or before `offset` inside the text, or 0 outside it.
std::uint32_t StartFor(const std::string& text, std::uint32_t offset) {
  if (offset >= text.size()) return 0;
  while (offset > 0 && text[offset - 1] != '\r') --offset;
  return offset;
}

// A save block of one of the kinds a cartridge may bring.
std::vector<std::uint8_t> RandomSave(Random& random, const std::string& text) {
  const std::uint32_t inText = static_cast<std::uint32_t>(random() % text.size());
  switch (Below(random, 8)) {
    case 0: return {};  // blank
    case 1: return SignedSave(StartFor(text, inText));
    case 2: return SignedSave(inText);                                   // maybe in the middle of a line
    case 3: return SignedSave(static_cast<std::uint32_t>(text.size()));  // at the NUL
    case 4: return SignedSave(static_cast<std::uint32_t>(text.size() + 1 + random() % 1000));
    case 5: return SignedSave(0xFFFFFFFF - static_cast<std::uint32_t>(random() % 4));
    case 6: return SignedSave(static_cast<std::uint32_t>(random()));
    default: {  // another program's data, or a damaged signature
      std::vector<std::uint8_t> save = SignedSave(inText);
      save[Below(random, 8)] ^= static_cast<std::uint8_t>(1 + Below(random, 255));
      return save;
    }
  }
}

enum class IndexKind { kNone, kSound, kDamaged, kAids, kAidsDamaged, kWide, kWideDamaged };

// Lines of wide glyphs (some beyond the font), ASCII, lone lead bytes and
// chapter marks; at least one line, as a wrapped text has.
std::string RandomWideText(Random& random) {
  std::string text;
  for (int lines = 1 + Below(random, Below(random, 8) == 0 ? 1500 : 120); lines > 0; --lines) {
    if (Below(random, 8) == 0) text += '~';
    for (int n = Below(random, 26); n > 0; --n) {
      const int what = Below(random, 10);
      if (what < 6) {
        text += WideCharacter(Below(random, kTestWideGlyphs + 20));
      } else if (what < 9) {
        text += static_cast<char>(Below(random, 3) == 0 ? ' ' : 'a' + Below(random, 26));
      } else {
        text += static_cast<char>(WIDE_LEAD + Below(random, 128));  // with no second byte
        text += 'x';
      }
    }
    text += '\r';
  }
  return text;
}

// A wide font damaged in one place: a bit anywhere, or a field made wrong
// with the checksum made right again.
std::string DamageWideFont(Random& random, std::vector<unsigned char>& font) {
  auto setWord = [&font](std::size_t at, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) font[at + i] = static_cast<unsigned char>(word >> (8 * i));
    const std::uint32_t sum = IndexChecksum(font.data(), font.size() / 4 - 1);
    for (int i = 0; i < 4; ++i) font[font.size() - 4 + i] = static_cast<unsigned char>(sum >> (8 * i));
  };
  switch (Below(random, 5)) {
    case 0:
      setWord(12, Below(random, 2) == 0 ? 0 : WIDE_GLYPH_LIMIT + 1 + Below(random, 1000));
      return "its glyph count";
    case 1: setWord(16, WIDE_NOTICE_LIMIT + 1 + Below(random, 100)); return "its notice's length";
    case 2: {
      const std::size_t at = 4 * WIDE_FONT_HEADER_WORDS + Below(random, kTestWideGlyphs) / 4 * 4;
      std::uint32_t word = font[at] | font[at + 1] << 8 | font[at + 2] << 16 | std::uint32_t{font[at + 3]} << 24;
      word = (word & ~0xFFu) | (Below(random, 2) == 0 ? 0 : 13 + Below(random, 200));
      setWord(at, word);
      return "a width";
    }
    default: {
      const std::size_t at = static_cast<std::size_t>(random() % font.size());
      font[at] ^= static_cast<unsigned char>(1 << Below(random, 8));
      return "byte " + std::to_string(at);
    }
  }
}

std::uint32_t GetWord(const std::vector<unsigned char>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void PutWord(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(word >> (8 * i));
}

// The checksum made right again over a changed index at `at`.
void Reseal(std::vector<unsigned char>& bytes, std::size_t at) {
  const std::size_t end = at + 4 * (BOOK_INDEX_HEADER_WORDS + 2 * GetWord(bytes, at + 16));
  std::uint32_t sum = 0;
  for (std::size_t i = at; i < end; i += 4) sum = (sum << 1 | sum >> 31) + GetWord(bytes, i);
  PutWord(bytes, end, sum);
}

// Damages the index behind the NUL so that it must be refused; says how.
std::string Damage(Random& random, std::vector<unsigned char>& index, std::uint32_t textLength) {
  std::size_t start = 0;
  while (index[start] == BOOK_INDEX_PAD) ++start;
  const std::uint32_t blocks = GetWord(index, start + 16);
  const std::size_t table = start + 4 * BOOK_INDEX_HEADER_WORDS;
  auto before = [&](std::uint32_t b) { return table + 8 * b; };
  auto behind = [&](std::uint32_t b) { return table + 8 * b + 4; };
  switch (Below(random, 7)) {
    case 0:
      index[start + Below(random, 8)] ^= static_cast<unsigned char>(1 << Below(random, 8));
      return "bad signature";
    case 1: {
      const std::size_t word = 2 + Below(random, static_cast<int>(BOOK_INDEX_HEADER_WORDS - 2 + 2 * blocks + 1));
      index[start + 4 * word + Below(random, 4)] ^= static_cast<unsigned char>(1 << Below(random, 8));
      return "bad checksum";
    }
    case 2:
      PutWord(index, start + 12, Below(random, 2) == 0 ? textLength - 1 : textLength + 1);
      Reseal(index, start);
      return "wrong length";
    case 3:
      PutWord(index, behind(Below(random, static_cast<int>(blocks))), textLength + Below(random, 3));
      Reseal(index, start);
      return "chapter beyond the text";
    case 4: {
      // A chapter moved one byte on, behind its '~', wherever the index
      // names it: still in order and in the text, but no chapter line.
      std::vector<std::uint32_t> named;
      for (std::uint32_t b = 0; b < blocks; ++b) {
        if (GetWord(index, before(b)) != 0) named.push_back(GetWord(index, before(b)));
        if (GetWord(index, behind(b)) != BOOK_INDEX_NONE) named.push_back(GetWord(index, behind(b)));
      }
      if (named.empty()) break;
      const std::uint32_t chapter = named[Below(random, static_cast<int>(named.size()))];
      for (std::uint32_t b = 0; b < blocks; ++b) {
        for (std::size_t at : {before(b), behind(b)}) {
          if (GetWord(index, at) == chapter) PutWord(index, at, chapter + 1);
        }
      }
      Reseal(index, start);
      return "a chapter that starts no chapter line";
    }
    default: break;
  }
  // Out of order: a block that names no chapter where the block before it
  // names one, either way round.
  for (std::uint32_t b = 1; b < blocks; ++b) {
    if (GetWord(index, before(b - 1)) != 0) {
      PutWord(index, before(b), 0);
      Reseal(index, start);
      return "chapters out of order";
    }
    if (GetWord(index, behind(b)) != BOOK_INDEX_NONE) {
      PutWord(index, behind(b - 1), BOOK_INDEX_NONE);
      Reseal(index, start);
      return "chapters out of order";
    }
  }
  PutWord(index, start + 8, BOOK_INDEX_VERSION + 1);
  Reseal(index, start);
  return "another version";
}

// Where a move key takes the reader from the line start `at`, as the text's
// lines and chapter lines say.
std::uint32_t ExpectedMove(const std::string& text, std::uint32_t at, std::uint32_t key) {
  const auto back = [&](std::uint32_t p, int lines) {
    while (p > 0) {
      --p;
      if (p > 0 && text[p - 1] == '\r' && --lines == 0) return p;
    }
    return std::uint32_t{0};
  };
  const auto isChapter = [&](std::size_t p) { return text[p] == '~' && p > 0 && text[p - 1] == '\r'; };
  switch (key) {
    case KEY_DOWN: {
      const std::size_t next = text.find('\r', at) + 1;
      return next < text.size() ? static_cast<std::uint32_t>(next) : at;
    }
    case KEY_UP: return back(at, 1);
    case KEY_B: return back(at, LINES_PER_PAGE);
    case KEY_SELECT:
      for (std::size_t p = at + 1; p < text.size(); ++p) {
        if (isChapter(p)) return static_cast<std::uint32_t>(p);
      }
      return at;
    case KEY_START:
      for (std::size_t p = at; p-- > 1;) {
        if (isChapter(p)) return static_cast<std::uint32_t>(p);
      }
      return 0;
    default: return static_cast<std::uint32_t>(RenderExpectedPage(text, at).nextPageStart);  // A, R, L
  }
}

std::uint32_t ExpectedStart(const std::string& text, const std::vector<std::uint8_t>& save) {
  if (save.size() < 12 || !std::equal(save.begin(), save.begin() + 8, "FolioVwr")) return 0;
  return StartFor(text, SavedOffset(save));
}

class ReaderRun {
 public:
  ReaderRun(BootMode mode, std::uint64_t seed) : random_(seed) {
    const int kind = Below(random_, 8);
    index_ = kind == 0   ? IndexKind::kNone
             : kind == 1 ? IndexKind::kDamaged
             : kind == 2 ? IndexKind::kSound
             : kind == 5 ? IndexKind::kAidsDamaged
             : kind == 6 ? IndexKind::kWide
             : kind == 7 ? IndexKind::kWideDamaged
                         : IndexKind::kAids;
    const bool wide = index_ == IndexKind::kWide || index_ == IndexKind::kWideDamaged;
    text_ = wide ? RandomWideText(random_) : Wrapped(RandomSource(random_));
    std::vector<std::uint8_t> file = MakeBook(text_);
    const std::uint32_t textStart = (mode == BootMode::kCartridge ? ROM_BASE : EWRAM_BASE) + IMAGE_BYTES;
    const std::uint32_t length = static_cast<std::uint32_t>(text_.size());
    std::string indexWhat = "no index";
    if (wide) {
      std::vector<unsigned char> font = TestWideFont().Block();
      indexWhat = "a wide book";
      if (index_ == IndexKind::kWideDamaged)
        indexWhat += " with its font damaged at " + DamageWideFont(random_, font);
      wideFont_ = index_ == IndexKind::kWide ? &TestWideFont() : nullptr;
      const std::string behind = WideBehind(text_, font);
      indexTable_ = textStart + (length / BOOK_INDEX_ALIGN + 1) * BOOK_INDEX_ALIGN + 4 * BOOK_INDEX_HEADER_WORDS;
      file.insert(file.end(), behind.begin(), behind.end());
      indexEnd_ = textStart + length + 1 + static_cast<std::uint32_t>(behind.size());
    } else if (index_ == IndexKind::kAids || index_ == IndexKind::kAidsDamaged) {
      const std::uint32_t aids = 1 + Below(random_, 3);
      const std::string behind = AidsBehind(text_, aids);
      std::vector<unsigned char> bytes(behind.begin(), behind.end());
      const std::size_t block = bytes.size() - MakeReadingAidsBlock(FiguresOf(text_)).size();
      indexWhat = "an index with the aids " + std::to_string(aids);
      if (index_ == IndexKind::kAidsDamaged) {
        const std::size_t at = block + static_cast<std::size_t>(random_() % (bytes.size() - block));
        bytes[at] ^= static_cast<unsigned char>(1 << Below(random_, 8));
        indexWhat += ", damaged at byte " + std::to_string(at - block) + " of their block";
      } else {
        menus_ = (aids & BOOK_AID_MENUS) != 0;
      }
      indexTable_ = textStart + (length / BOOK_INDEX_ALIGN + 1) * BOOK_INDEX_ALIGN + 4 * BOOK_INDEX_HEADER_WORDS;
      file.insert(file.end(), bytes.begin(), bytes.end());
      indexEnd_ = textStart + length + 1 + static_cast<std::uint32_t>(bytes.size());
    } else if (index_ != IndexKind::kNone) {
      std::vector<unsigned char> index = MakeBookIndex(length, ChapterLinesOf(text_));
      indexTable_ = textStart + length + 1 + static_cast<std::uint32_t>(index.size()) -
                    4 * (2 * ((length + BOOK_INDEX_BLOCK - 1) / BOOK_INDEX_BLOCK) + 1);
      indexWhat = index_ == IndexKind::kSound ? "an index" : "an index with " + Damage(random_, index, length);
      file.insert(file.end(), index.begin(), index.end());
      indexEnd_ = textStart + length + 1 + static_cast<std::uint32_t>(index.size());
    }
    for (std::uint32_t i = 0; i < kPoisonBytes; ++i) {
      const int poison = i % 3 == 0 ? '\r' : i % 3 == 1 ? '~' : 1 + Below(random_, 255);
      file.push_back(static_cast<std::uint8_t>(poison));
    }
    const std::vector<std::uint8_t> save = RandomSave(random_, text_);
    std::string why;
    if (!ReadBook(file, book_, why)) ADD_FAILURE() << "the preview cannot read the book: " << why;
    // The host's statement of the reader's acceptance rules, which the
    // preview follows, must take the index the reader takes.
    if (const std::optional<AcceptedBookIndex> index = AcceptBookIndex(file, IMAGE_TEXT)) {
      previewTable_ = textStart + static_cast<std::uint32_t>(index->at - IMAGE_TEXT) + 4 * BOOK_INDEX_HEADER_WORDS;
    }
    untouched_ = save.empty() ? 0xFFFFFFFF : WayBackIn(save);
    textEnd_ = textStart + length;
    console_ = std::make_unique<WatchedConsole>(file, mode, save, textEnd_ + 1, kPoisonBytes);
    where_ = "seed " + std::to_string(seed) + ", " + BootModeName(mode) + ", text of " +
             std::to_string(text_.size()) + " bytes, " + indexWhat;
    expectedStart_ = ExpectedStart(text_, save);
  }

  // Start-up, frames of random keys with power cycles among them, and a
  // last answer. Returns at the first fault it reports.
  void Run() {
    if (!StartsAt(expectedStart_, "first start")) return;
    std::uint32_t keys = 0;
    for (int frame = 0; frame < kFramesPerBook; ++frame) {
      frame_ = frame;
      keys = NextKeys(keys);
      console_->SetKeys(keys);
      console_->RunFrame();
      if (!FrameHolds()) return;
      if (frame % kFramesBetweenAnswers == kFramesBetweenAnswers - 1 && !Answers()) return;
      if (Below(random_, 150) == 0 && !PowerCycle()) return;
    }
    Answers();
  }

 private:
  std::uint32_t NextKeys(std::uint32_t keys) {
    switch (Below(random_, 4)) {
      case 0: return 0;
      case 1: return kMoveKeys[Below(random_, 8)];
      case 2: return static_cast<std::uint32_t>(random_()) & 0x3FF;
      default: return keys;  // held on
    }
  }

  bool Fail(const std::string& what) {
    ADD_FAILURE() << what << " (" << where_ << ", frame " << frame_ << ")";
    return false;
  }

  // The saved offset once a save that the frame's end cut into is complete.
  std::uint32_t SettledOffset() {
    std::uint32_t offset = SavedOffset(console_->Save());
    for (int i = 0; i < kSaveSettleSteps && !IsLineStartInText(text_, offset); ++i) {
      console_->Step();
      offset = SavedOffset(console_->Save());
    }
    return offset;
  }

  bool FrameHolds() {
    for (const WatchedConsole::Read& read : console_->TakeWatchedReads()) {
      if (IsIndexSearchRead(read) || IsSoundIndexRead(read) || IsStartupBlockRead(read)) continue;
      char what[96];
      std::snprintf(what, sizeof what, "a read at 0x%08X (pc 0x%08X) reached behind the text's NUL at 0x%08X",
                    read.address, read.pc, textEnd_);
      return Fail(what);
    }
    if (!console_->VramOutsidePagesUntouched()) return Fail("video memory outside the two pages was written");
    const std::uint32_t offset = SettledOffset();
    if (!IsLineStartInText(text_, offset)) {
      return Fail("saved offset " + std::to_string(offset) + " is no line start in the text");
    }
    // Written before the position in the same draw, so settled with it.
    const std::uint32_t wayBack = WayBackIn(console_->Save());
    if (menus_ && wayBack != 0 && !IsLineStartInText(text_, wayBack)) {
      return Fail("the way back " + std::to_string(wayBack) + " is no line start in the text");
    }
    if (!menus_ && wayBack != untouched_)
      return Fail("save bytes 12 to 15 were written in a book without the menus");
    return true;
  }

  static std::uint32_t WayBackIn(const std::vector<std::uint8_t>& save) {
    std::uint32_t offset = 0;
    for (int i = SAVE_POSITION_BYTES - 1; i >= 0; --i) offset = offset << 8 | save.at(SAVE_WAY_BACK + i);
    return offset;
  }

  // B closes the box or the list that random keys may have left open (or
  // goes 13 lines back), so that the next key moves as in any book.
  bool CloseOverlays() {
    if (!menus_) return true;
    console_->SetKeys(KEY_B);
    for (int i = 0; i < 2; ++i) console_->RunFrame();
    console_->SetKeys(0);
    for (int i = 0; i < 2; ++i) console_->RunFrame();
    return FrameHolds();
  }

  // Start-up looks for the book index behind the NUL: those reads are its
  // purpose.
  static bool IsIndexSearchRead(const WatchedConsole::Read& read) {
    static const std::uint32_t search = SymbolAddress("FindBookIndex");
    static const std::uint32_t searchEnd = SymbolAddress("CheckSavedPosition");
    return read.pc >= search && read.pc < searchEnd;
  }

  // A sound index is the reader's to read: its length at start-up, its
  // block table for Select and Start. (A text that ends just before the
  // index's place has the index in the watched bytes.)
  bool IsSoundIndexRead(const WatchedConsole::Read& read) const {
    return Indexed() && read.address >= indexTable_ - 4 * BOOK_INDEX_HEADER_WORDS && read.address < indexEnd_;
  }

  // Without a sound index, the start-up check of a saved offset beyond the
  // text reads whole 16-byte blocks from TextStart, so in the block that
  // holds the NUL it may read up to 15 bytes past it. The only other read
  // behind the NUL let through.
  bool IsStartupBlockRead(const WatchedConsole::Read& read) const {
    static const std::uint32_t search = SymbolAddress("CheckSavedPosition");
    static const std::uint32_t searchEnd = SymbolAddress("MainLoop");
    return !Indexed() && read.pc >= search && read.pc < searchEnd && read.address >> 4 == textEnd_ >> 4;
  }

  bool Indexed() const { return index_ != IndexKind::kNone && index_ != IndexKind::kDamaged; }

  // The page shown is the one at the saved offset as the preview draws it
  // (with the progress line where the book has it), which is the tests'
  // model of the page too (for a wide book with its font, or without it
  // when damaged), and the other is blank.
  bool ShowsSavedPage() {
    const std::uint32_t offset = SavedOffset(console_->Save());
    const Page expected = RenderPage(book_, offset);
    const bool wide = index_ == IndexKind::kWide || index_ == IndexKind::kWideDamaged;
    if (wide && expected.pixels != RenderExpectedPage(text_, offset, wideFont_).pixels) {
      return Fail(std::string("the preview draws another page than the reader's model of a wide book ") +
                  (wideFont_ != nullptr ? "" : "with its font refused ") + "at " + std::to_string(offset));
    }
    if (!wide && index_ != IndexKind::kAids && expected.pixels != RenderExpectedPage(text_, offset).pixels) {
      return Fail("the preview draws another page than the reader's model at " + std::to_string(offset));
    }
    if (console_->ShownPage() != expected.pixels) {
      return Fail("the page shown is not the page at the saved offset " + std::to_string(offset));
    }
    const std::vector<std::uint8_t> back = console_->BackPage();
    if (std::any_of(back.begin(), back.end(), [](std::uint8_t p) { return p != 0; })) {
      return Fail("the back page is not blank");
    }
    return true;
  }

  // A move key, pressed after all keys were released, redraws at once.
  bool Answers() {
    console_->SetKeys(0);
    for (int i = 0; i < 2; ++i) console_->RunFrame();
    if (!FrameHolds() || !CloseOverlays() || !ShowsSavedPage()) return false;
    const std::uint32_t page = console_->Read16(REG_BASE + REG_DISPCNT) & DISPCNT_PAGE1;
    const std::uint32_t key = kMoveKeys[Below(random_, 8)];
    const std::uint32_t expected = ExpectedMove(text_, SavedOffset(console_->Save()), key);
    console_->SetKeys(key);
    bool redrawn = false;
    for (int i = 0; i < kAnswerFrames && !redrawn; ++i) {
      console_->RunFrame();
      redrawn = (console_->Read16(REG_BASE + REG_DISPCNT) & DISPCNT_PAGE1) != page;
    }
    if (!redrawn) return Fail("key " + std::to_string(key) + " brought no redraw");
    console_->SetKeys(0);
    console_->RunFrame();
    if (!FrameHolds() || !ShowsSavedPage()) return false;
    const std::uint32_t saved = SavedOffset(console_->Save());
    if (saved != expected) {
      return Fail("key " + std::to_string(key) + " went to " + std::to_string(saved) + ", not " +
                  std::to_string(expected));
    }
    return true;
  }

  // Power off and on again: at a frame's end, or in the middle of a save.
  bool PowerCycle() {
    if (Below(random_, 2) == 0) {
      console_->SetKeys(0);
      console_->RunFrame();
      if (!CloseOverlays()) return false;
      console_->SetKeys(kMoveKeys[Below(random_, 8)]);
      const std::uint32_t save = SymbolAddress("SavePosition");
      for (int i = 0; i < kStepsToSave && console_->Pc() != save; ++i) console_->Step();
      if (console_->Pc() != save) return Fail("a move key brought no save");
      for (int i = Below(random_, kStepsInSave); i > 0; --i) console_->Step();
    }
    const std::vector<std::uint8_t> save = console_->Save();
    console_->SetKeys(Below(random_, 4) == 0 ? kMoveKeys[Below(random_, 8)] : 0);  // held at power-on
    console_->Reset();
    return StartsAt(ExpectedStart(text_, save), "power cycle");
  }

  // The first page after a start is the one at `offset`, and saved.
  bool StartsAt(std::uint32_t offset, const char* start) {
    bool shown = false;
    for (int i = 0; i < kFirstPageFrames && !shown; ++i) {
      console_->RunFrame();
      shown = console_->Read16(REG_BASE + REG_DISPCNT) == (DISPCNT_MODE4 | DISPCNT_BG2);
    }
    if (!shown) return Fail(std::string("no first page after the ") + start);
    console_->RunFrame();  // the clear of the other page and the save
    if (!FrameHolds()) return false;
    static const std::uint32_t table = SymbolAddress("BookIndexTable");
    const std::uint32_t found = console_->Read32(table);
    const std::uint32_t expected = Indexed() ? indexTable_ : 0;
    if (found != expected || found != previewTable_) {
      return Fail("the " + std::string(start) + " took the index table at " + std::to_string(found) + ", not " +
                  std::to_string(expected) + " (the preview takes " + std::to_string(previewTable_) + ")");
    }
    const std::uint32_t saved = SavedOffset(console_->Save());
    if (saved != offset) {
      return Fail(std::string("the ") + start + " shows offset " + std::to_string(saved) + ", not " +
                  std::to_string(offset));
    }
    return ShowsSavedPage();
  }

  Random random_;
  std::string text_;
  std::uint32_t previewTable_ = 0;  // the index table AcceptBookIndex takes, as an address; 0: none
  std::unique_ptr<WatchedConsole> console_;
  std::string where_;
  std::uint32_t expectedStart_ = 0;
  std::uint32_t textEnd_ = 0;  // the address of the NUL
  IndexKind index_ = IndexKind::kNone;
  bool menus_ = false;                  // the book has the menus, and so the way back
  std::uint32_t untouched_ = 0;         // save bytes 12 to 15 as the cartridge came
  Book book_;                           // as the preview reads it
  std::uint32_t indexTable_ = 0;        // where a sound index's block table lies
  std::uint32_t indexEnd_ = 0;          // and the address behind its checksum
  const WideFont* wideFont_ = nullptr;  // a wide book's font, when sound
  int frame_ = -1;
};

class ReaderFuzz : public testing::TestWithParam<BootMode> {};

TEST_P(ReaderFuzz, RandomBooksSavesKeysAndPowerCycles) {
  const std::uint64_t seed = EnvNumber("QUILLARK_FUZZ_SEED", 1);
  const std::uint64_t books = EnvNumber("QUILLARK_READER_FUZZ_BOOKS", 12);
  const std::uint64_t seconds = EnvNumber("QUILLARK_READER_FUZZ_SECONDS", 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::uint64_t book = 0;
  for (; book < books && !HasFailure(); ++book) {
    if (seconds != 0 && std::chrono::steady_clock::now() > deadline) break;
    ReaderRun(GetParam(), seed * 1000003 + book * 2 + (GetParam() == BootMode::kMultiboot)).Run();
  }
  std::printf("%llu books from seed %llu\n", static_cast<unsigned long long>(book),
              static_cast<unsigned long long>(seed));
}

INSTANTIATE_TEST_SUITE_P(BothBootModes, ReaderFuzz, testing::Values(BootMode::kCartridge, BootMode::kMultiboot),
                         [](const auto& info) { return std::string(BootModeName(info.param)); });

// Reads behind the NUL, other than the search for the book index, while
// start-up checks a saved offset in a short text: only the check runs, no
// frame of drawing reaches that far.
std::vector<WatchedConsole::Read> StartupReadsBehindTheNul(BootMode mode, BookKind kind, std::uint32_t offset) {
  const std::string text = "abc\r";
  std::vector<std::uint8_t> file = MakeBook(text, kind);
  file.insert(file.end(), 16, '\r');
  const std::uint32_t textEnd = (mode == BootMode::kCartridge ? ROM_BASE : EWRAM_BASE) + IMAGE_BYTES + text.size();
  WatchedConsole console(file, mode, SignedSave(offset), textEnd + 1, 16);
  for (int frame = 0; frame < kFirstPageFrames; ++frame) console.RunFrame();
  const std::uint32_t search = SymbolAddress("FindBookIndex"), searchEnd = SymbolAddress("CheckSavedPosition");
  std::vector<WatchedConsole::Read> reads;
  for (const WatchedConsole::Read& read : console.TakeWatchedReads()) {
    if (read.pc < search || read.pc >= searchEnd) reads.push_back(read);
  }
  return reads;
}

// A saved offset inside the text, the NUL just behind it, or one beyond
// the text in a book with the index: the check reads nothing past the NUL.
// Beyond the text of a book without the index, it reads the rest of the
// NUL's 16-byte block (the blocks before the saved offset are searched a
// block at a time) and nothing else.
TEST_P(ReaderFuzz, StartupCheckOfASavedOffsetReadsBehindTheNulOnlyAsDocumented) {
  const std::uint32_t textEnd = (GetParam() == BootMode::kCartridge ? ROM_BASE : EWRAM_BASE) + IMAGE_BYTES + 4;
  const std::uint32_t check = SymbolAddress("CheckSavedPosition"), checkEnd = SymbolAddress("MainLoop");
  for (BookKind kind : {BookKind::kPlain, BookKind::kIndexed}) {
    for (std::uint32_t offset : {0u, 2u, 3u, 4u, 100u}) {
      const std::vector<WatchedConsole::Read> reads = StartupReadsBehindTheNul(GetParam(), kind, offset);
      const bool blockRead = kind == BookKind::kPlain && offset == 100;
      if (blockRead) {
        EXPECT_FALSE(reads.empty()) << "the block read behind the NUL is gone: say so in README.md";
      }
      for (const WatchedConsole::Read& read : reads) {
        if (blockRead && read.pc >= check && read.pc < checkEnd && read.address >> 4 == textEnd >> 4) continue;
        ADD_FAILURE() << BookKindName(kind) << ", offset " << offset << ": read at 0x" << std::hex << read.address
                      << " by pc 0x" << read.pc;
      }
    }
  }
}

}  // namespace
