#include "watched_console.h"

// clang-format off
#include <mgba/flags.h>  // first: it fixes the layout of struct mCore
#include <mgba/core/config.h>
#include <mgba/core/core.h>
#include <mgba/core/log.h>
#include <mgba/debugger/debugger.h>
#include <mgba/internal/debugger/symbols.h>
#include <mgba/internal/arm/arm.h>
#include <mgba/internal/gba/gba.h>
#include <mgba/internal/gba/video.h>
#include <mgba-util/vfs.h>
// clang-format on

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "gba_hw.h"

namespace {

void IgnoreLog(mLogger*, int, mLogLevel, const char*, va_list) {}
mLogger quiet_logger = {IgnoreLog, nullptr};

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
  WatchedConsole* console;
  mDebuggerSymbols* symbols;

  static void Entered(mDebugger* debugger, mDebuggerEntryReason reason, mDebuggerEntryInfo* info) {
    WatchedConsole* console = reinterpret_cast<Watcher*>(debugger)->console;
    if (reason == DEBUGGER_ENTER_WATCHPOINT && console->watchedReads_.size() < 16) {
      console->watchedReads_.push_back({info->address, console->Pc()});
    }
    debugger->state = DEBUGGER_RUNNING;
  }
};

WatchedConsole::WatchedConsole(const std::vector<std::uint8_t>& file, BootMode mode,
                               const std::vector<std::uint8_t>& save, std::uint32_t watchedStart,
                               std::uint32_t watchedCount)
    : file_(file), mode_(mode), watchedStart_(watchedStart), watchedCount_(watchedCount),
      video_(SCREEN_WIDTH * SCREEN_HEIGHT) {
  Load(save);
}

WatchedConsole::~WatchedConsole() { Unload(); }

void WatchedConsole::Unload() {
  if (core_) {
    core_->detachDebugger(core_);
    core_->symbolTable = nullptr;
    mCoreConfigDeinit(&core_->config);
    core_->deinit(core_);
    core_ = nullptr;
  }
  if (watcher_) {
    mDebuggerSymbolTableDestroy(watcher_->symbols);
    delete watcher_;
    watcher_ = nullptr;
  }
}

void WatchedConsole::Load(const std::vector<std::uint8_t>& save) {
  mLogSetDefaultLogger(&quiet_logger);
  core_ = mCoreCreate(mPLATFORM_GBA);
  if (!core_ || !core_->init(core_)) throw std::runtime_error("cannot start the emulator core");
  mCoreInitConfig(core_, nullptr);
  core_->setVideoBuffer(core_, reinterpret_cast<color_t*>(video_.data()), SCREEN_WIDTH);
  VFile* rom = VFileMemChunk(file_.data(), file_.size());
  GBA* gba = static_cast<GBA*>(core_->board);
  const bool loaded = mode_ == BootMode::kCartridge ? GBALoadROM(gba, rom) : GBALoadMB(gba, rom);
  if (!loaded) throw std::runtime_error("the emulator core refused the image");
  if (!save.empty()) core_->loadSave(core_, VFileMemChunk(save.data(), save.size()));

  watcher_ = new Watcher{};
  watcher_->console = this;
  watcher_->debugger.type = DEBUGGER_CUSTOM;
  watcher_->debugger.entered = Watcher::Entered;
  // Attaching looks for symbols next to the ROM unless the core has a
  // table; ours stays empty and is ours to free.
  watcher_->symbols = mDebuggerSymbolTableCreate();
  core_->symbolTable = watcher_->symbols;
  mDebuggerAttach(&watcher_->debugger, core_);
  mDebuggerPlatform* platform = watcher_->debugger.platform;
  for (std::uint32_t i = 0; i < watchedCount_; ++i) {
    mWatchpoint watchpoint{};
    watchpoint.address = watchedStart_ + i;
    watchpoint.segment = -1;
    watchpoint.type = WATCHPOINT_READ;
    platform->setWatchpoint(platform, &watchpoint);
  }
  core_->reset(core_);
  PrepareMemory();
}

void WatchedConsole::PrepareMemory() {
  GBA* gba = static_cast<GBA*>(core_->board);
  auto* vram = reinterpret_cast<std::uint8_t*>(gba->video.vram);
  for (const VramArea& area : kOutsidePages) std::memset(vram + area.offset, kVramPattern, area.size);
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

void WatchedConsole::RunFrame() { core_->runFrame(core_); }
void WatchedConsole::Step() { core_->step(core_); }
void WatchedConsole::SetKeys(std::uint32_t keys) { core_->setKeys(core_, keys); }

std::uint32_t WatchedConsole::Pc() const {
  // Between instructions the core's PC is one ARM instruction ahead.
  return static_cast<ARMCore*>(core_->cpu)->gprs[ARM_PC] - 4;
}

std::uint32_t WatchedConsole::Read16(std::uint32_t address) const { return core_->busRead16(core_, address); }

bool WatchedConsole::VramOutsidePagesUntouched() const {
  const auto* vram = reinterpret_cast<const std::uint8_t*>(static_cast<GBA*>(core_->board)->video.vram);
  for (const VramArea& area : kOutsidePages) {
    for (std::uint32_t i = 0; i < area.size; ++i) {
      if (vram[area.offset + i] != kVramPattern) return false;
    }
  }
  return true;
}

std::vector<std::uint8_t> WatchedConsole::Page(bool page1) const {
  const auto* vram = reinterpret_cast<const std::uint8_t*>(static_cast<GBA*>(core_->board)->video.vram);
  const auto* first = vram + (page1 ? PAGE_DISTANCE : 0);
  return std::vector<std::uint8_t>(first, first + PAGE_BYTES);
}

std::vector<std::uint8_t> WatchedConsole::ShownPage() const {
  return Page(Read16(REG_BASE + REG_DISPCNT) & DISPCNT_PAGE1);
}

std::vector<std::uint8_t> WatchedConsole::BackPage() const {
  return Page(!(Read16(REG_BASE + REG_DISPCNT) & DISPCNT_PAGE1));
}

std::vector<std::uint8_t> WatchedConsole::Save() const {
  void* data = nullptr;
  const std::size_t size = core_->savedataClone(core_, &data);
  std::vector<std::uint8_t> save(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
  std::free(data);
  return save;
}
