// A large buffer for a stream that a build writes: the C library's own is
// 4 KiB (glibc sizes it from the file system's block, and ignores the size
// that setvbuf is given without a buffer), which costs a system call for
// every 4 KiB of a book.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

inline constexpr std::size_t kStreamBufferSize = 256 * 1024;

// The buffer of one stream at a time. It must outlive that stream, so the
// owner declares it before the stream and closes the stream first.
class StreamBuffer {
 public:
  // Gives `file` the buffer; call it before the stream's first read or
  // write. A null stream is left alone.
  void Give(std::FILE* file) {
    if (file == nullptr) return;
    if (bytes_ == nullptr) bytes_.reset(new char[kStreamBufferSize]);
    std::setvbuf(file, bytes_.get(), _IOFBF, kStreamBufferSize);
  }

 private:
  std::unique_ptr<char[]> bytes_;
};
