/*
 * Keeps a fixed table of paths whose slots go from free to claimed to file or directory and back,
 * by atomic states instead of a lock. Tracking fills a slot and forgetting frees it, while removal
 * deletes what the marked slots name and leaves their states alone. Two separate atomic flags
 * carry the stop request and the committed mark.
 */
#include "files/unfinished_files.h"

#include <atomic>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// Fixed storage, so that a signal handler reads it without allocating. A
// slot's path is written before the slot is marked used, and the mark is
// cleared before the path may change.
constexpr int kSlots = 16;
constexpr int kPathSize = 4096;

enum SlotState : int { kFree, kClaimed, kFile, kDirectory };

std::atomic<int> slotState[kSlots];
char slotPath[kSlots][kPathSize];
#if defined(_WIN32)
wchar_t slotWidePath[kSlots][kPathSize];
#endif

std::atomic<bool> stopRequested{false};
std::atomic<bool> outputCommitted{false};

void RemovePath(int slot, bool isDirectory) {
#if defined(_WIN32)
  if (isDirectory) {
    RemoveDirectoryW(slotWidePath[slot]);
  } else {
    DeleteFileW(slotWidePath[slot]);
  }
#else
  if (isDirectory) {
    rmdir(slotPath[slot]);
  } else {
    unlink(slotPath[slot]);
  }
#endif
}

}  // namespace

int TrackUnfinishedFile(const std::string& path, bool isDirectory) {
  // The closing zero needs room too: 4095 bytes fit, 4096 do not.
  if (path.size() >= kPathSize) return -1;
  for (int slot = 0; slot < kSlots; ++slot) {
    int expected = kFree;
    // The exchange gives the slot to one caller; while it is kClaimed, RemoveUnfinishedFiles
    // passes over it and never uses a half-copied path.
    if (!slotState[slot].compare_exchange_strong(expected, kClaimed)) continue;
    std::memcpy(slotPath[slot], path.c_str(), path.size() + 1);
#if defined(_WIN32)
    if (MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, slotWidePath[slot], kPathSize) == 0) {
      slotState[slot] = kFree;
      return -1;
    }
#endif
    slotState[slot] = isDirectory ? kDirectory : kFile;
    return slot;
  }
  return -1;
}

void ForgetUnfinishedFile(int slot) {
  if (slot >= 0 && slot < kSlots) slotState[slot] = kFree;
}

void RemoveUnfinishedFiles() {
  // Files go first because a directory can be removed only once it is empty.
  for (int kind : {kFile, kDirectory}) {
    for (int slot = 0; slot < kSlots; ++slot) {
      if (slotState[slot].load() == kind) RemovePath(slot, kind == kDirectory);
    }
  }
}

void RequestBuildStop() { stopRequested = true; }

bool BuildStopRequested() { return stopRequested.load(); }

void MarkOutputCommitted(bool committed) { outputCommitted = committed; }

bool OutputCommitted() { return outputCommitted.load(); }
