// Reads a ZIP archive from a seekable stream: the central directory at
// open, one entry's data at a time on request, so memory stays bounded by
// the largest entry rather than the archive.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct ZipEntry {
  std::string name;
  int method = 0;  // 0 stored, 8 deflated (others are refused on reading)
  bool encrypted = false;
  std::uint32_t crc32 = 0;
  std::uint64_t dataOffset = 0;  // where the entry's (compressed) bytes start
  std::uint64_t compressedSize = 0;
  std::uint64_t uncompressedSize = 0;
};

// The most bytes that reading one book's entries may come to in all, each
// read counted: 128 MiB, as much as a build reads of any source. A book is
// a few MiB of documents, but a small archive can name one large entry a
// thousand times, or inflate to gigabytes of blanks that never grow the
// text: the work stops here rather than at the output's size.
inline constexpr std::uint64_t kBookInflatedLimit = 128u << 20;

// Adds the size `entry` inflates to onto `inflated`, the bytes read from
// one book so far. False, leaving `inflated` as it was, when the sum would
// pass kBookInflatedLimit: the entry is then not to be read. (The EPUB
// reader counts with it; so does a front end that inflates entries itself.)
bool CountInflated(std::uint64_t& inflated, const ZipEntry& entry);

class ZipArchive {
 public:
  // Entries larger than this are refused when read: no book document is
  // anywhere near it, and it keeps a forged size from taking the memory.
  static constexpr std::uint64_t kLargestEntry = 64u << 20;

  // Reads the central directory and every local header of `file`. On
  // failure returns false and says in `error` what is wrong; an archive
  // whose entries share bytes (two names for one local header, data that
  // runs into the next entry's) is refused as damaged.
  bool Open(std::FILE* file, std::string& error);

  // In the order of the central directory.
  const std::vector<ZipEntry>& entries() const { return entries_; }

  // The entry named `name`; failing that, the one whose name differs only
  // in the case of A..Z; or null.
  const ZipEntry* Find(std::string_view name) const;

  // Reads, inflates and checks one entry into `out`; on failure returns
  // false and says in `error` what is wrong. An entry that would take the
  // bytes read from this archive past kBookInflatedLimit is refused.
  bool Read(const ZipEntry& entry, std::string& out, std::string& error);

  // The bytes the entries read so far inflated to, counted as they were read.
  std::uint64_t inflatedBytes() const { return inflated_; }

 private:
  bool ReadAt(std::uint64_t offset, void* bytes, std::size_t count) const;

  std::FILE* file_ = nullptr;
  std::uint64_t fileSize_ = 0;
  std::vector<ZipEntry> entries_;
  std::uint64_t inflated_ = 0;
  // Entry indexes by name and by name in lower case (the first of each),
  // so that a book naming thousands of documents finds each at once.
  std::unordered_map<std::string, std::size_t> byName_, byLowerName_;
};
