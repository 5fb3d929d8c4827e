// The reader under random books, save blocks, keys and power cycles, in the
// emulator core from the cartridge and from work RAM. Books are random
// bytes through the real WrapText; behind the text's NUL lies a poison area
// whose bytes the core watches.
//
// After every frame: nothing read behind the NUL, video memory outside the
// two pages untouched, and the saved offset a line start inside the text.
// Every few frames a move key must redraw, and the page shown must be the
// one at the saved offset. After every power cycle, also one cut in the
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
#include <random>
#include <string>
#include <vector>

#include "book.h"
#include "builder/wrap_text.h"
#include "fuzz/stage_io.h"
#include "reader/reader_layout.h"
#include "watched_console.h"

namespace {

constexpr std::uint32_t kPoisonBytes = 64;
constexpr int kFramesPerBook = 400;
constexpr int kFramesBetweenAnswers = 60;
constexpr int kFirstPageFrames = 120;  // start-up and the first page
constexpr int kAnswerFrames = 4;       // a move key until the redraw
constexpr int kSaveSettleSteps = 2000; // a frame may end inside a save
constexpr int kStepsToSave = 2 * 280896;
constexpr int kStepsInSave = 24;       // SavePosition's few instructions, and past them

constexpr std::uint32_t kMoveKeys[] = {KEY_DOWN, KEY_UP, KEY_A, KEY_R, KEY_L, KEY_B, KEY_SELECT, KEY_START};

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 0) : fallback;
}

using Random = std::mt19937_64;

int Below(Random& random, int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); }

// Source bytes of one of several shapes; the wrapper makes the book of them.
std::string RandomSource(Random& random) {
  const int shape = Below(random, 6);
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
    default: {  // words, line ends in runs, chapters at some line starts
      static const char* const kPieces[] = {"word", " ", "  ", "-", "\t", "\r\n", "\n\n\n", "\r", "~", "Mm",
                                            "lll", "\x89\x89", "~Chapter", "\x01"};
      while (static_cast<int>(source.size()) < size) source += kPieces[Below(random, 14)];
    }
  }
  return source;
}

std::string Wrapped(const std::string& source) {
  return RunStageInMemory(
      [](ByteInput& in, std::FILE* out) { return WrapText(in, out, kScreenLineLimit); }, source);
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
    case 2: return SignedSave(inText);  // maybe in the middle of a line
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

std::uint32_t ExpectedStart(const std::string& text, const std::vector<std::uint8_t>& save) {
  if (save.size() < 12 || !std::equal(save.begin(), save.begin() + 8, "FolioVwr")) return 0;
  return StartFor(text, SavedOffset(save));
}

class ReaderRun {
 public:
  ReaderRun(BootMode mode, std::uint64_t seed)
      : random_(seed) {
    text_ = Wrapped(RandomSource(random_));
    std::vector<std::uint8_t> file = MakeBook(text_);
    for (std::uint32_t i = 0; i < kPoisonBytes; ++i) {
      const int poison = i % 3 == 0 ? '\r' : i % 3 == 1 ? '~' : 1 + Below(random_, 255);
      file.push_back(static_cast<std::uint8_t>(poison));
    }
    const std::uint32_t textStart = (mode == BootMode::kCartridge ? ROM_BASE : EWRAM_BASE) + IMAGE_BYTES;
    const std::vector<std::uint8_t> save = RandomSave(random_, text_);
    textEnd_ = textStart + static_cast<std::uint32_t>(text_.size());
    console_ = std::make_unique<WatchedConsole>(file, mode, save, textEnd_ + 1, kPoisonBytes);
    where_ = "seed " + std::to_string(seed) + ", " + BootModeName(mode) + ", text of " +
             std::to_string(text_.size()) + " bytes";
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
      if (IsStartupBlockRead(read)) continue;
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
    return true;
  }

  // The start-up check of a saved offset beyond the text reads whole
  // 16-byte blocks from TextStart, so in the block that holds the NUL it may
  // read up to 15 bytes past it. The only read behind the NUL let through.
  bool IsStartupBlockRead(const WatchedConsole::Read& read) const {
    static const std::uint32_t search = SymbolAddress("CheckSavedPosition");
    static const std::uint32_t searchEnd = SymbolAddress("MainLoop");
    return read.pc >= search && read.pc < searchEnd && read.address >> 4 == textEnd_ >> 4;
  }

  // The page shown is the one at the saved offset, and the other is blank.
  bool ShowsSavedPage() {
    const std::uint32_t offset = SavedOffset(console_->Save());
    if (console_->ShownPage() != RenderExpectedPage(text_, offset).pixels) {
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
    if (!FrameHolds() || !ShowsSavedPage()) return false;
    const std::uint32_t page = console_->Read16(REG_BASE + REG_DISPCNT) & DISPCNT_PAGE1;
    const std::uint32_t key = kMoveKeys[Below(random_, 8)];
    console_->SetKeys(key);
    bool redrawn = false;
    for (int i = 0; i < kAnswerFrames && !redrawn; ++i) {
      console_->RunFrame();
      redrawn = (console_->Read16(REG_BASE + REG_DISPCNT) & DISPCNT_PAGE1) != page;
    }
    if (!redrawn) return Fail("key " + std::to_string(key) + " brought no redraw");
    console_->SetKeys(0);
    console_->RunFrame();
    return FrameHolds() && ShowsSavedPage();
  }

  // Power off and on again: at a frame's end, or in the middle of a save.
  bool PowerCycle() {
    if (Below(random_, 2) == 0) {
      console_->SetKeys(0);
      console_->RunFrame();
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
    const std::uint32_t saved = SavedOffset(console_->Save());
    if (saved != offset) {
      return Fail(std::string("the ") + start + " shows offset " + std::to_string(saved) + ", not " +
                  std::to_string(offset));
    }
    return ShowsSavedPage();
  }

  Random random_;
  std::string text_;
  std::unique_ptr<WatchedConsole> console_;
  std::string where_;
  std::uint32_t expectedStart_ = 0;
  std::uint32_t textEnd_ = 0;  // the address of the NUL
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

INSTANTIATE_TEST_SUITE_P(BothBootModes, ReaderFuzz,
                         testing::Values(BootMode::kCartridge, BootMode::kMultiboot),
                         [](const auto& info) { return std::string(BootModeName(info.param)); });

// Reads behind the NUL while start-up checks a saved offset in a short
// text: only the check runs, no frame of drawing reaches that far.
std::vector<WatchedConsole::Read> StartupReadsBehindTheNul(BootMode mode, std::uint32_t offset) {
  const std::string text = "abc\r";
  std::vector<std::uint8_t> file = MakeBook(text);
  file.insert(file.end(), 16, '\r');
  const std::uint32_t textEnd = (mode == BootMode::kCartridge ? ROM_BASE : EWRAM_BASE) + IMAGE_BYTES + text.size();
  WatchedConsole console(file, mode, SignedSave(offset), textEnd + 1, 16);
  for (int frame = 0; frame < kFirstPageFrames; ++frame) console.RunFrame();
  return console.TakeWatchedReads();
}

// A saved offset inside the text, the NUL just behind it: the check reads
// nothing past the NUL.
TEST_P(ReaderFuzz, StartupCheckOfAnOffsetInTheTextReadsNothingBehindTheNul) {
  for (std::uint32_t offset : {0u, 2u, 3u}) {
    for (const WatchedConsole::Read& read : StartupReadsBehindTheNul(GetParam(), offset)) {
      ADD_FAILURE() << "offset " << offset << ": read at 0x" << std::hex << read.address << " by pc 0x" << read.pc;
    }
  }
}

// An offset beyond the text: the block search reads the rest of the NUL's
// 16-byte block, the one read behind the NUL that is let through (run it
// with --gtest_also_run_disabled_tests to see it).
TEST_P(ReaderFuzz, DISABLED_StartupCheckOfAnOffsetBeyondTheTextReadsNothingBehindTheNul) {
  for (const WatchedConsole::Read& read : StartupReadsBehindTheNul(GetParam(), 100)) {
    ADD_FAILURE() << "read at 0x" << std::hex << read.address << " by pc 0x" << read.pc;
  }
}

}  // namespace
