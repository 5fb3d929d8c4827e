// Read-only bytes that something else holds: a book file in memory, or the
// text inside it. A vector converts to it, so callers that hold their bytes
// in one pass them as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ByteView {
 public:
  ByteView() = default;
  ByteView(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  ByteView(const std::vector<std::uint8_t>& bytes) : data_(bytes.data()), size_(bytes.size()) {}

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const std::uint8_t& operator[](std::size_t at) const { return data_[at]; }
  const std::uint8_t* begin() const { return data_; }
  const std::uint8_t* end() const { return data_ + size_; }

  // The `count` bytes from `from`, which must lie inside.
  ByteView Part(std::size_t from, std::size_t count) const { return ByteView(data_ + from, count); }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};
