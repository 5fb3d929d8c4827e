/*
 * Runs a book in an mGBA core and reads back what the reader did from registers, bus, video
 * memory, save memory and frames. The core draws into video_, so that buffer must keep its size
 * and place while the core lives. RunFrame is where screens_ grows; RunUntil and the key helpers
 * go through it, while Step drives the core without recording. DISPCNT's page bit tells which of
 * the two mode 4 pages is shown, and both the waiting and the page reads rest on it.
 */
#include "reader/tests/console.h"

// clang-format off
#include <mgba/flags.h>  // first: it fixes the layout of struct mCore
#include <mgba/core/core.h>
#include <mgba/core/log.h>
#include <mgba/core/timing.h>
#include <mgba/internal/arm/arm.h>
#include <mgba/internal/gba/gba.h>
#include <mgba/internal/gba/savedata.h>
#include <mgba/internal/gba/video.h>
#include <mgba-util/vfs.h>
// clang-format on

#include <cstdarg>
#include <cstdlib>
#include <stdexcept>

#include "reader/reader_layout.h"
#include "reader/tests/book.h"

namespace {

void IgnoreLog(mLogger*, int, mLogLevel, const char*, va_list) {}
// Static, because the core library keeps a pointer to its default logger beyond the constructor.
mLogger quiet_logger = {IgnoreLog, nullptr};

}  // namespace

const char* BootModeName(BootMode mode) { return mode == BootMode::kCartridge ? "Cartridge" : "Multiboot"; }

Console::Console(const std::vector<std::uint8_t>& file, BootMode mode, const std::vector<std::uint8_t>& save,
                 const std::function<void(Console&)>& beforeReset)
    : mode_(mode), video_(SCREEN_WIDTH * SCREEN_HEIGHT) {
  mLogSetDefaultLogger(&quiet_logger);
  core_ = mCoreCreate(mPLATFORM_GBA);
  if (!core_ || !core_->init(core_)) throw std::runtime_error("cannot start the emulator core");
  mCoreInitConfig(core_, nullptr);
  // The stride is in pixels, not bytes: each row takes SCREEN_WIDTH words of video_.
  core_->setVideoBuffer(core_, reinterpret_cast<color_t*>(video_.data()), SCREEN_WIDTH);
  VFile* rom = VFileMemChunk(file.data(), file.size());
  GBA* gba = static_cast<GBA*>(core_->board);
  const bool loaded = mode == BootMode::kCartridge ? GBALoadROM(gba, rom) : GBALoadMB(gba, rom);
  if (!loaded) throw std::runtime_error("the emulator core refused the image");
  if (!save.empty()) core_->loadSave(core_, VFileMemChunk(save.data(), save.size()));
  // At this point the image and save are loaded but no instruction has run, so a hook set here
  // sees the reader from its start.
  if (beforeReset) beforeReset(*this);
  // The save type is left to the core, as for a user: it must find SRAM.
  core_->reset(core_);
}

Console::~Console() {
  if (!core_) return;
  // The configuration lies inside the core, which deinit frees, so it has to go first.
  mCoreConfigDeinit(&core_->config);
  core_->deinit(core_);
}

void Console::RunFrame() {
  core_->runFrame(core_);
  // Only neighbouring frames are compared: frames A, A, B, A leave three screens, so a return to
  // an earlier picture still shows.
  std::vector<std::uint32_t> frame = Frame();
  if (screens_.empty() || screens_.back() != frame) screens_.push_back(std::move(frame));
}

void Console::RunFrames(int frames) {
  for (int i = 0; i < frames; ++i) RunFrame();
}

// The condition is tested before each frame and once after the last, so one that already holds
// runs no frame, and a limit of 0 still tests it.
bool Console::RunUntil(const std::function<bool()>& done, int frameLimit) {
  for (int i = 0; i < frameLimit; ++i) {
    if (done()) return true;
    RunFrame();
  }
  return done();
}

bool Console::WaitForFirstPage(int frameLimit) {
  // Start-up shows page 1 in mode 4; the first page drawn goes to page 0.
  const bool shown =
      RunUntil([&] { return Read16(REG_BASE + REG_DISPCNT) == (DISPCNT_MODE4 | DISPCNT_BG2); }, frameLimit);
  // The clear of the other page, the save, and the first key sample, which
  // takes every key as held: a key pressed before it would not count.
  if (shown) {
    const std::uint32_t sample = SymbolAddress("SampleKeys");
    // The bound counts steps, so a reader that never gets to SampleKeys cannot hang the test.
    for (int i = 0; i < 2 * 280896 && Pc() != sample; ++i) Step();
  }
  // The loop stops before the first instruction of SampleKeys; this frame lets the sample itself
  // run.
  RunFrames(1);
  return shown;
}

void Console::Press(std::uint32_t keys) {
  SetKeys(keys);
  RunFrames(2);
  SetKeys(0);
  RunFrames(2);
}

bool Console::PressUntilShown(std::uint32_t keys, int frameLimit) {
  // Waiting for the page bit to flip, not for other pixels, also catches a move that redraws the
  // same position.
  const std::uint32_t page = Read16(REG_BASE + REG_DISPCNT) & DISPCNT_PAGE1;
  SetKeys(keys);
  const bool shown =
      RunUntil([&] { return (Read16(REG_BASE + REG_DISPCNT) & DISPCNT_PAGE1) != page; }, frameLimit);
  SetKeys(0);
  RunFrames(2);
  return shown;
}

void Console::SetKeys(std::uint32_t keys) { core_->setKeys(core_, keys); }

void Console::Step() { core_->step(core_); }

std::uint64_t Console::Cycles() const { return mTimingGlobalTime(core_->timing); }

std::uint32_t Console::Pc() const {
  // Between instructions the core's PC is one ARM instruction ahead of the
  // next one to run.
  return static_cast<ARMCore*>(core_->cpu)->gprs[ARM_PC] - 4;
}

std::uint32_t Console::Register(int index) const { return static_cast<ARMCore*>(core_->cpu)->gprs[index]; }

std::uint32_t Console::Read8(std::uint32_t address) const { return core_->busRead8(core_, address); }
std::uint32_t Console::Read16(std::uint32_t address) const { return core_->busRead16(core_, address); }
std::uint32_t Console::Read32(std::uint32_t address) const { return core_->busRead32(core_, address); }

void Console::Write8(std::uint32_t address, std::uint8_t value) { core_->busWrite8(core_, address, value); }

std::vector<std::uint8_t> Console::ReadBytes(std::uint32_t address, std::size_t count) const {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(Read8(address + i));
  return bytes;
}

std::uint8_t* Console::Vram() const {
  return reinterpret_cast<std::uint8_t*>(static_cast<GBA*>(core_->board)->video.vram);
}

std::vector<std::uint8_t> Console::Page(bool page1) const {
  // PAGE0 and PAGE1 are console addresses; less VRAM_BASE they are byte offsets into the core's
  // array.
  const std::uint8_t* first = Vram() + (page1 ? PAGE1 - VRAM_BASE : PAGE0 - VRAM_BASE);
  return std::vector<std::uint8_t>(first, first + PAGE_BYTES);
}

std::vector<std::uint8_t> Console::ShownPage() const {
  return Page(Read16(REG_BASE + REG_DISPCNT) & DISPCNT_PAGE1);
}

std::vector<std::uint8_t> Console::BackPage() const {
  return Page(!(Read16(REG_BASE + REG_DISPCNT) & DISPCNT_PAGE1));
}

std::vector<std::uint8_t> Console::Save() const {
  void* data = nullptr;
  // The core allocates this copy and leaves it to the caller to free.
  const std::size_t size = core_->savedataClone(core_, &data);
  std::vector<std::uint8_t> save(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
  std::free(data);
  return save;
}

std::uint32_t Console::TextStart() const {
  // A multiboot image is loaded into external work RAM instead of being mapped as a cartridge; the
  // text follows the image in both.
  return (mode_ == BootMode::kCartridge ? ROM_BASE : EWRAM_BASE) + IMAGE_BYTES;
}

std::vector<std::uint32_t> Console::Frame() const {
  std::vector<std::uint32_t> frame(video_);
  for (auto& pixel : frame) pixel &= 0x00FFFFFF;  // the top byte is not alpha
  return frame;
}

std::vector<std::vector<std::uint32_t>> Console::TakeScreens() {
  std::vector<std::vector<std::uint32_t>> screens;
  // After screens P and Q are taken, Q stays behind, so a move to R gives Q and R on the next
  // call. With no change, the next call gives Q alone.
  screens.swap(screens_);
  // The next frame counts as new only if it differs from the last one seen.
  if (!screens.empty()) screens_.push_back(screens.back());
  return screens;
}

bool Console::WriteScreenshot(const std::string& path) const {
  VFile* file = VFileOpen(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
  if (!file) return false;
  const bool written = mCoreTakeScreenshotVF(core_, file);
  file->close(file);
  return written;
}

mCore* Console::Core() const { return core_; }
