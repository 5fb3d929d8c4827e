/*
 * Holds a file's bytes either as a read-only mapping or in a vector, and gives one view over
 * whichever is in use. A non-null mapped_ decides: bytes() then ignores read_. Open tries to map
 * first and falls back to reading, while Unmap runs before a mapping is replaced and at
 * destruction.
 */
#include "preview/file_bytes.h"

#include <utility>

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#define QUILLARK_MAPS_FILES 1
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "preview/loaded_book.h"

// The source gives up its mapping, so its destructor has nothing to unmap and the region is
// released once.
FileBytes::FileBytes(FileBytes&& other) noexcept
    : read_(std::move(other.read_)),
      mapped_(std::exchange(other.mapped_, nullptr)),
      mappedSize_(std::exchange(other.mappedSize_, 0)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this != &other) {
    Unmap();
    read_ = std::move(other.read_);
    mapped_ = std::exchange(other.mapped_, nullptr);
    mappedSize_ = std::exchange(other.mappedSize_, 0);
  }
  return *this;
}

FileBytes::~FileBytes() { Unmap(); }

void FileBytes::Unmap() {
#if defined(QUILLARK_MAPS_FILES)
  if (mapped_ != nullptr) munmap(mapped_, mappedSize_);
#endif
  mapped_ = nullptr;
  mappedSize_ = 0;
}

ByteView FileBytes::bytes() const {
  if (mapped_ != nullptr) return ByteView(static_cast<const std::uint8_t*>(mapped_), mappedSize_);
  return ByteView(read_);
}

bool FileBytes::Open(const std::string& path, std::size_t limit, std::string& why) {
  Unmap();
  read_.clear();
#if defined(QUILLARK_MAPS_FILES)
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file >= 0) {
    struct stat status;
    if (fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 && limit > 0) {
      // Compared before the cast, so a size too big for size_t is not cut short; 10 bytes with a
      // limit of 4 map 4.
      const std::size_t size =
          static_cast<std::uintmax_t>(status.st_size) < limit ? static_cast<std::size_t>(status.st_size) : limit;
      int flags = MAP_PRIVATE;
#if defined(MAP_POPULATE)
      // The whole text is looked through for its end: map every page at once.
      flags |= MAP_POPULATE;
#endif
      void* at = mmap(nullptr, size, PROT_READ, flags, file, 0);
      if (at != MAP_FAILED) {
        mapped_ = at;
        mappedSize_ = size;
      }
    }
    // A mapping outlives its descriptor. When mmap failed, control goes on to the read below,
    // which fills `why`.
    close(file);
    if (mapped_ != nullptr) return true;
  }
#endif
  // Not mapped (a pipe, or a system that maps no files): read.
  return ReadFileBytes(path, read_, why, limit);
}
