// The reader in the mGBA emulator core, watched for what it must never do:
// read a byte behind the text's end, or write video memory outside the two
// display pages. One console per run, from the cartridge or from work RAM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "reader/tests/console.h"

class WatchedConsole {
 public:
  // Loads `file` in `mode` with `save` as save memory (empty: blank) and
  // resets. Every CPU read of the `watchedCount` bytes from `watchedStart`
  // (an address as the CPU sees it) is counted.
  WatchedConsole(const std::vector<std::uint8_t>& file, BootMode mode, const std::vector<std::uint8_t>& save,
                 std::uint32_t watchedStart, std::uint32_t watchedCount);
  ~WatchedConsole();
  WatchedConsole(const WatchedConsole&) = delete;
  WatchedConsole& operator=(const WatchedConsole&) = delete;

  void RunFrame();
  void Step();
  // Power off and on again, keeping every byte of save memory.
  void Reset();
  void SetKeys(std::uint32_t keys);

  std::uint32_t Pc() const;
  std::uint32_t Read16(std::uint32_t address) const;  // not for watched bytes
  std::uint32_t Read32(std::uint32_t address) const;

  // A read that reached a watched byte: the address read (a whole word or
  // halfword may hold the byte) and the instruction that read it.
  struct Read {
    std::uint32_t address, pc;
  };
  // The reads since the last call, the first few of them.
  std::vector<Read> TakeWatchedReads();
  // True while video memory outside the two display pages holds the
  // pattern put there at each reset.
  bool VramOutsidePagesUntouched() const;
  // The page that DISPCNT shows, the other one, and save memory.
  std::vector<std::uint8_t> ShownPage() const;
  std::vector<std::uint8_t> BackPage() const;
  std::vector<std::uint8_t> Save() const;

 private:
  struct Watcher;
  void Load(const std::vector<std::uint8_t>& save);
  void Unload();
  void Watch(Console& console);
  void PrepareMemory();

  std::vector<std::uint8_t> file_;
  BootMode mode_;
  std::unique_ptr<Console> console_;
  std::unique_ptr<Watcher> watcher_;
  std::uint32_t watchedStart_;
  std::uint32_t watchedCount_;
  std::vector<Read> watchedReads_;
};
