#include "fuzz/reader/watched_console.h"

// clang-format off
#include <mgba/flags.h>  // first: it fixes the layout of struct mCore
#include <mgba/core/core.h>
#include <mgba/debugger/debugger.h>
#include <mgba/internal/debugger/symbols.h>
// clang-format on

#include <cstring>

#include "reader/reader_layout.h"

namespace {

// Video memory that the reader must leave alone: behind each page up to the
// next page or the end of video memory (96 KiB).
constexpr std::uint32_t kVramBytes = 0x18000;
struct VramArea {
  std::uint32_t offset, size;
};
constexpr VramArea kOutsidePages[] = {
    {PAGE_BYTES, PAGE_DISTANCE - PAGE_BYTES},
    {PAGE_DISTANCE + PAGE_BYTES, kVramBytes - PAGE_DISTANCE - PAGE_BYTES},
};
constexpr std::uint8_t kVramPattern = 0xA5;

}  // namespace

// A debugger of our own kind: the core calls `entered` on every read of a
// watched byte, and the run goes on.
struct WatchedConsole::Watcher {
  mDebugger debugger;  // first, so that the core's pointer is ours
  std::vector<Read>* reads;
  const Console* console;
  mDebuggerSymbols* symbols;

  static void Entered(mDebugger* debugger, mDebuggerEntryReason reason, mDebuggerEntryInfo* info) {
    Watcher* watcher = reinterpret_cast<Watcher*>(debugger);
    if (reason == DEBUGGER_ENTER_WATCHPOINT && watcher->reads->size() < 16) {
      watcher->reads->push_back({info->address, watcher->console->Pc()});
    }
    debugger->state = DEBUGGER_RUNNING;
  }
};

WatchedConsole::WatchedConsole(const std::vector<std::uint8_t>& file, BootMode mode,
                               const std::vector<std::uint8_t>& save, std::uint32_t watchedStart,
                               std::uint32_t watchedCount)
    : file_(file), mode_(mode), watchedStart_(watchedStart), watchedCount_(watchedCount) {
  Load(save);
}

WatchedConsole::~WatchedConsole() { Unload(); }

void WatchedConsole::Unload() {
  if (console_) {
    mCore* core = console_->Core();
    core->detachDebugger(core);
    core->symbolTable = nullptr;
    console_.reset();
  }
  if (watcher_) {
    mDebuggerSymbolTableDestroy(watcher_->symbols);
    watcher_.reset();
  }
}

void WatchedConsole::Load(const std::vector<std::uint8_t>& save) {
  console_ = std::make_unique<Console>(file_, mode_, save, [this](Console& console) { Watch(console); });
  PrepareMemory();
}

void WatchedConsole::Watch(Console& console) {
  mCore* core = console.Core();
  watcher_ = std::make_unique<Watcher>();
  watcher_->reads = &watchedReads_;
  watcher_->console = &console;
  watcher_->debugger.type = DEBUGGER_CUSTOM;
  watcher_->debugger.entered = Watcher::Entered;
  // Attaching looks for symbols next to the ROM unless the core has a
  // table; ours stays empty and is ours to free.
  watcher_->symbols = mDebuggerSymbolTableCreate();
  core->symbolTable = watcher_->symbols;
  mDebuggerAttach(&watcher_->debugger, core);
  mDebuggerPlatform* platform = watcher_->debugger.platform;
  for (std::uint32_t i = 0; i < watchedCount_; ++i) {
    mWatchpoint watchpoint{};
    watchpoint.address = watchedStart_ + i;
    watchpoint.segment = -1;
    watchpoint.type = WATCHPOINT_READ;
    platform->setWatchpoint(platform, &watchpoint);
  }
}

void WatchedConsole::PrepareMemory() {
  for (const VramArea& area : kOutsidePages) std::memset(console_->Vram() + area.offset, kVramPattern, area.size);
}

void WatchedConsole::Reset() {
  // A fresh core with the save memory as it stands: the core's own reset
  // drops save bytes written in the last frames (it has not yet written them
  // back), and does not reload a multiboot image.
  const std::vector<std::uint8_t> save = Save();
  Unload();
  Load(save);
}

std::vector<WatchedConsole::Read> WatchedConsole::TakeWatchedReads() {
  std::vector<Read> reads;
  reads.swap(watchedReads_);
  return reads;
}

void WatchedConsole::RunFrame() { console_->RunFrames(1); }
void WatchedConsole::Step() { console_->Step(); }
void WatchedConsole::SetKeys(std::uint32_t keys) { console_->SetKeys(keys); }
std::uint32_t WatchedConsole::Pc() const { return console_->Pc(); }
std::uint32_t WatchedConsole::Read16(std::uint32_t address) const { return console_->Read16(address); }
std::uint32_t WatchedConsole::Read32(std::uint32_t address) const { return console_->Read32(address); }

bool WatchedConsole::VramOutsidePagesUntouched() const {
  const std::uint8_t* vram = console_->Vram();
  for (const VramArea& area : kOutsidePages) {
    for (std::uint32_t i = 0; i < area.size; ++i) {
      if (vram[area.offset + i] != kVramPattern) return false;
    }
  }
  return true;
}

std::vector<std::uint8_t> WatchedConsole::ShownPage() const { return console_->ShownPage(); }
std::vector<std::uint8_t> WatchedConsole::BackPage() const { return console_->BackPage(); }
std::vector<std::uint8_t> WatchedConsole::Save() const { return console_->Save(); }
