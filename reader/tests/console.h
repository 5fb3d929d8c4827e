// The reader running in the mGBA emulator core: one console per run, booted
// from cartridge or as a multiboot image, with keys, memory and cycles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct mCore;

enum class BootMode { kCartridge, kMultiboot };

const char* BootModeName(BootMode mode);

class Console {
 public:
  // Loads `file` (the reader image and a book) in the given boot mode with
  // `save` as the cartridge's save memory (empty: blank), calls
  // `beforeReset` (if given: e.g. to attach a debugger), and resets.
  Console(const std::vector<std::uint8_t>& file, BootMode mode, const std::vector<std::uint8_t>& save = {},
          const std::function<void(Console&)>& beforeReset = {});
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void RunFrames(int frames);
  // Runs frame by frame until `done` holds; false if it still does not
  // after `frameLimit` frames.
  bool RunUntil(const std::function<bool()>& done, int frameLimit);
  // Runs until the first page is on screen and the reader has taken its
  // first key sample: from then on a key pressed counts.
  bool WaitForFirstPage(int frameLimit = 120);
  // Holds `keys` over two key samples, then releases them and lets the move
  // and its draw finish.
  void Press(std::uint32_t keys);
  void SetKeys(std::uint32_t keys);
  // Holds `keys` until the move they start has shown its page (at most
  // `frameLimit` frames; false if it has not by then), then releases them
  // and lets the draw finish.
  bool PressUntilShown(std::uint32_t keys, int frameLimit);

  // One instruction; the cycles since power-on.
  void Step();
  std::uint64_t Cycles() const;
  std::uint32_t Pc() const;
  std::uint32_t Register(int index) const;

  std::uint32_t Read8(std::uint32_t address) const;
  std::uint32_t Read16(std::uint32_t address) const;
  std::uint32_t Read32(std::uint32_t address) const;
  void Write8(std::uint32_t address, std::uint8_t value);
  std::vector<std::uint8_t> ReadBytes(std::uint32_t address, std::size_t count) const;

  // The page that DISPCNT shows, and the other one, read from video memory
  // itself (not over the bus, where a debugger would see every byte).
  std::vector<std::uint8_t> ShownPage() const;
  std::vector<std::uint8_t> BackPage() const;
  // The 96 KiB of video memory as the core keeps it.
  std::uint8_t* Vram() const;
  // Cartridge save memory as the core keeps it.
  std::vector<std::uint8_t> Save() const;
  // The address where the book's text begins in this boot mode.
  std::uint32_t TextStart() const;

  // 240 x 160 pixels, red in bits 0-7, green 8-15, blue 16-23.
  std::vector<std::uint32_t> Frame() const;
  // The screens shown frame by frame since the last call, each one that
  // differs from the one before it, starting with the last of the previous
  // call: frames run by RunFrames, RunUntil, Press and PressUntilShown (not
  // those that Step runs through). A move that shows each frame whole
  // gives at most two: the page before and the page after.
  std::vector<std::vector<std::uint32_t>> TakeScreens();
  bool WriteScreenshot(const std::string& path) const;

  // The emulator core itself, for a harness that watches it with a debugger.
  mCore* Core() const;

 private:
  std::vector<std::uint8_t> Page(bool page1) const;
  void RunFrame();

  mCore* core_ = nullptr;
  BootMode mode_;
  std::vector<std::uint32_t> video_;
  std::vector<std::vector<std::uint32_t>> screens_;
};
