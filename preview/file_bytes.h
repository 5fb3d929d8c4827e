// A file's bytes in memory, in one piece: mapped where the system maps
// files, so that nothing is copied and only the pages looked at are read;
// else read whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "preview/byte_view.h"

class FileBytes {
 public:
  FileBytes() = default;
  // Bytes read already.
  explicit FileBytes(std::vector<std::uint8_t> bytes) : read_(std::move(bytes)) {}
  FileBytes(FileBytes&& other) noexcept;
  FileBytes& operator=(FileBytes&& other) noexcept;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes();

  // At most `limit` bytes from the start of the file at `path`; false with
  // the system's reason in `why`. A file that is no regular one (a pipe) is
  // read to its end or the limit.
  bool Open(const std::string& path, std::size_t limit, std::string& why);

  ByteView bytes() const;

 private:
  void Unmap();

  std::vector<std::uint8_t> read_;
  void* mapped_ = nullptr;
  std::size_t mappedSize_ = 0;
};
