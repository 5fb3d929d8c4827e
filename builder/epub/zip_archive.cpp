/*
 * Opens a ZIP archive through its directory and hands out one checked entry at a time. Open goes
 * from the file's size to the end record, a ZIP64 record if there is one, the directory and then
 * each local header, filling the entry list and the two name maps that Find uses. Open must
 * succeed before Find or Read is called, and the stream must stay open as long as entries are
 * read. Read adds a running total of inflated bytes and a CRC check.
 */
#include "builder/epub/zip_archive.h"

#include <algorithm>
#include <cstring>

#include "builder/epub/inflate_raw.h"

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kDirectorySignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kDirectoryHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;

std::uint32_t Le16(const unsigned char* p) { return p[0] | p[1] << 8; }
std::uint32_t Le32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint64_t Le64(const unsigned char* p) { return Le32(p) | static_cast<std::uint64_t>(Le32(p + 4)) << 32; }

// A directory entry's ZIP64 extra field (id 1) holds, in this order, the
// sizes and the offset whose 32-bit fields say 0xFFFFFFFF. False when it
// is missing or too short for them.
bool ReadZip64Extra(const unsigned char* extra, std::size_t length, std::uint64_t* fields[3]) {
  // Walks the records of an extra field, each a two-byte id, a two-byte size and that many bytes.
  // A record's head needs four bytes, so up to three stray bytes at the end are passed over.
  for (std::size_t at = 0; at + 4 <= length;) {
    const std::size_t id = Le16(extra + at), size = Le16(extra + at + 2);
    if (at + 4 + size > length) return false;
    if (id == 1) {
      std::size_t read = 0;
      for (int i = 0; i < 3; ++i) {
        // A null field had its real value in the directory and takes no room here. If only the
        // offset is wanted, it is read from the first 8 bytes, not from byte 16.
        if (fields[i] == nullptr) continue;
        if (read + 8 > size) return false;
        *fields[i] = Le64(extra + at + 4 + read);
        read += 8;
      }
      return true;
    }
    at += 4 + size;
  }
  return false;
}

bool Seek(std::FILE* file, std::uint64_t offset) {
#if defined(_WIN32)
  return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

bool FileSize(std::FILE* file, std::uint64_t& size) {
#if defined(_WIN32)
  if (_fseeki64(file, 0, SEEK_END) != 0) return false;
  long long end = _ftelli64(file);
#else
  if (fseeko(file, 0, SEEK_END) != 0) return false;
  off_t end = ftello(file);
#endif
  if (end < 0) return false;
  size = static_cast<std::uint64_t>(end);
  return true;
}

std::string LowerAscii(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return lower;
}

}  // namespace

bool CountInflated(std::uint64_t& inflated, const ZipEntry& entry) {
  // Subtracting on this side avoids a sum that could wrap for a forged 64-bit size. It relies on
  // the total never being above the limit, which holds for one that starts at 0 and grows only
  // here.
  if (entry.uncompressedSize > kBookInflatedLimit - inflated) return false;
  inflated += entry.uncompressedSize;
  return true;
}

bool ZipArchive::ReadAt(std::uint64_t offset, void* bytes, std::size_t count) const {
  // With 100 bytes in the file, offset 90 and count 20 fail because 20 is more than the 10 left;
  // offset + count is never formed, so it cannot wrap.
  if (offset > fileSize_ || count > fileSize_ - offset) return false;
  return Seek(file_, offset) && std::fread(bytes, 1, count, file_) == count;
}

bool ZipArchive::Open(std::FILE* file, std::string& error) {
  // The pointer is only kept, not owned: Read goes back to this stream later. Clearing the entries
  // ends the life of pointers that Find gave out before.
  file_ = file;
  inflated_ = 0;
  entries_.clear();
  byName_.clear();
  byLowerName_.clear();
  if (!FileSize(file, fileSize_)) {
    error = "the file cannot be searched (it is not a regular file)";
    return false;
  }
  // A file that starts as ZIP archives do but has no directory at its end
  // was cut short.
  unsigned char start[4] = {};
  bool startsLikeZip = ReadAt(0, start, 4) && Le32(start) == kLocalSignature;
  if (fileSize_ < kEndSize) {
    error = startsLikeZip ? "truncated: the ZIP directory at its end is missing" : "not a ZIP file (too short)";
    return false;
  }
  // The end record lies in the last 22 bytes plus a comment of up to 64 KiB.
  std::size_t tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize_, kEndSize + 0xFFFF));
  std::vector<unsigned char> tail(tailSize);
  if (!ReadAt(fileSize_ - tailSize, tail.data(), tailSize)) {
    error = "the file cannot be read";
    return false;
  }
  const unsigned char* end = nullptr;
  // Runs from the last possible position down to 0 and takes the signature nearest the end. The
  // index is compared before it is decremented, so position 0 is still examined.
  for (std::size_t at = tailSize - kEndSize + 1; at-- > 0;) {
    if (Le32(&tail[at]) == kEndSignature) {
      end = &tail[at];
      break;
    }
  }
  if (end == nullptr) {
    error = startsLikeZip ? "truncated: the ZIP directory at its end is missing"
                          : "not a ZIP file (no ZIP directory at its end)";
    return false;
  }
  std::uint64_t count = Le16(end + 10);
  std::uint64_t directorySize = Le32(end + 12);
  std::uint64_t directoryOffset = Le32(end + 16);
  if (Le16(end + 4) != 0 || Le16(end + 6) != 0 || Le16(end + 8) != count) {
    error = "a ZIP archive split over several files";
    return false;
  }
  // A ZIP64 archive (which many writers make of ordinary books) has its
  // counts in a record of its own, found through a locator just before the
  // end record.
  const std::uint64_t endOffset = fileSize_ - tailSize + static_cast<std::uint64_t>(end - tail.data());
  unsigned char locator[kZip64LocatorSize];
  if (endOffset >= kZip64LocatorSize && ReadAt(endOffset - kZip64LocatorSize, locator, sizeof locator) &&
      Le32(locator) == kZip64LocatorSignature) {
    unsigned char record[kZip64EndSize];
    if (!ReadAt(Le64(locator + 8), record, sizeof record) || Le32(record) != kZip64EndSignature) {
      error = "damaged: the ZIP64 end record is missing";
      return false;
    }
    if (Le32(record + 16) != 0 || Le32(record + 20) != 0 || Le64(record + 24) != Le64(record + 32)) {
      error = "a ZIP archive split over several files";
      return false;
    }
    count = Le64(record + 32);
    directorySize = Le64(record + 40);
    directoryOffset = Le64(record + 48);
  } else if (count == 0xFFFF && (directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF)) {
    error = "damaged: a ZIP64 archive without its end record";
    return false;
  }
  // Checked before the directory is allocated: its size is the file's word.
  if (directoryOffset > fileSize_ || directorySize > fileSize_ - directoryOffset) {
    error = "truncated: the ZIP directory lies beyond the end of the file";
    return false;
  }
  std::vector<unsigned char> directory(directorySize);
  if (!ReadAt(directoryOffset, directory.data(), directorySize)) {
    error = "the ZIP directory cannot be read";
    return false;
  }
  // Where each entry's bytes start (its local header) and end, to find
  // entries that share them.
  struct Span {
    std::uint64_t start, end;
    std::size_t entry;
  };
  std::vector<Span> spans;
  std::size_t at = 0;
  // The count is the file's claim too, but a huge one cannot keep the loop going: each entry uses
  // at least 46 bytes of the directory, so it fails once those run out.
  for (std::uint64_t i = 0; i < count; ++i) {
    const unsigned char* h = directory.data() + at;
    // The room left is tested before the signature is read from it. The subtraction cannot wrap,
    // as the check on the three lengths below keeps `at` within the directory.
    if (directorySize - at < kDirectoryHeaderSize || Le32(h) != kDirectorySignature) {
      error = "damaged: the ZIP directory has fewer entries than it says";
      return false;
    }
    std::size_t nameLength = Le16(h + 28), extraLength = Le16(h + 30), commentLength = Le16(h + 32);
    if (directorySize - at - kDirectoryHeaderSize < nameLength + extraLength + commentLength) {
      error = "damaged: a ZIP directory entry runs past the directory";
      return false;
    }
    ZipEntry entry;
    entry.name.assign(reinterpret_cast<const char*>(h + kDirectoryHeaderSize), nameLength);
    entry.encrypted = (Le16(h + 8) & 1) != 0;
    entry.method = static_cast<int>(Le16(h + 10));
    entry.crc32 = Le32(h + 16);
    entry.compressedSize = Le32(h + 20);
    entry.uncompressedSize = Le32(h + 24);
    std::uint64_t localOffset = Le32(h + 42);
    // A pointer is set only where the 32-bit field holds the marker 0xFFFFFFFF. ReadZip64Extra
    // then writes the real value straight into the entry or localOffset, so this must come before
    // either is used.
    std::uint64_t* wide[3] = {entry.uncompressedSize == 0xFFFFFFFF ? &entry.uncompressedSize : nullptr,
                              entry.compressedSize == 0xFFFFFFFF ? &entry.compressedSize : nullptr,
                              localOffset == 0xFFFFFFFF ? &localOffset : nullptr};
    if ((wide[0] != nullptr || wide[1] != nullptr || wide[2] != nullptr) &&
        !ReadZip64Extra(h + kDirectoryHeaderSize + nameLength, extraLength, wide)) {
      error = "damaged: the ZIP64 sizes of " + entry.name + " are missing";
      return false;
    }
    unsigned char local[kLocalHeaderSize];
    if (!ReadAt(localOffset, local, sizeof local) || Le32(local) != kLocalSignature) {
      error = "truncated or damaged: the data of " + entry.name + " is missing";
      return false;
    }
    // The local header's own name and extra lengths; its sizes may be zero
    // when a data descriptor follows the data, so the directory's count.
    entry.dataOffset = localOffset + kLocalHeaderSize + Le16(local + 26) + Le16(local + 28);
    // The sum for dataOffset cannot wrap, since localOffset has already passed ReadAt. For a
    // header at 0 with a name of 8 bytes and no extra field the data starts at 30 + 8 = 38.
    if (entry.dataOffset > fileSize_ || entry.compressedSize > fileSize_ - entry.dataOffset) {
      error = "truncated: the data of " + entry.name + " runs past the end of the file";
      return false;
    }
    // The span begins at the local header, so entries naming the same header collide even when
    // they have no data. entries_.size() is the index this entry is about to get, so these three
    // lines come before push_back.
    spans.push_back({localOffset, entry.dataOffset + entry.compressedSize, entries_.size()});
    byName_.emplace(entry.name, entries_.size());
    byLowerName_.emplace(LowerAscii(entry.name), entries_.size());
    entries_.push_back(std::move(entry));
    at += kDirectoryHeaderSize + nameLength + extraLength + commentLength;
  }
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
  // With the spans in order of start, comparing neighbours is enough: if none overlaps the one
  // before it, the ends rise too. Spans 0 to 100 and 100 to 150 pass; 80 to 150 after 0 to 100 is
  // refused.
  for (std::size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].start < spans[i - 1].end) {
      error = "damaged: the data of " + entries_[spans[i].entry].name + " overlaps that of " +
              entries_[spans[i - 1].entry].name;
      return false;
    }
  }
  return true;
}

const ZipEntry* ZipArchive::Find(std::string_view name) const {
  auto exact = byName_.find(std::string(name));
  if (exact != byName_.end()) return &entries_[exact->second];
  auto lower = byLowerName_.find(LowerAscii(name));
  return lower != byLowerName_.end() ? &entries_[lower->second] : nullptr;
}

bool ZipArchive::Read(const ZipEntry& entry, std::string& out, std::string& error) {
  out.clear();
  if (entry.encrypted) {
    error = entry.name + " is encrypted";
    return false;
  }
  if (entry.method != 0 && entry.method != 8) {
    error = entry.name + " uses ZIP compression method " + std::to_string(entry.method) +
            " (only stored and deflated are read)";
    return false;
  }
  if (entry.uncompressedSize > kLargestEntry || entry.compressedSize > kLargestEntry) {
    error = entry.name + " is too large (" + std::to_string(entry.uncompressedSize) + " bytes)";
    return false;
  }
  // Counted before the data is read, so an entry that fails later, or is read twice, still uses up
  // its share of the limit.
  if (!CountInflated(inflated_, entry)) {
    error = "too large: its entries inflate to more than " + std::to_string(kBookInflatedLimit >> 20) +
            " MiB in all (at " + entry.name + ")";
    return false;
  }
  std::string data(static_cast<std::size_t>(entry.compressedSize), '\0');
  if (!data.empty() && !ReadAt(entry.dataOffset, &data[0], data.size())) {
    error = "the data of " + entry.name + " cannot be read";
    return false;
  }
  if (entry.method == 0) {
    if (entry.compressedSize != entry.uncompressedSize) {
      error = "damaged: " + entry.name + " is stored with two different sizes";
      return false;
    }
    out.swap(data);
  } else if (!InflateRaw(reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                         static_cast<std::size_t>(entry.uncompressedSize), out)) {
    error = "damaged: " + entry.name + " does not inflate to its size";
    return false;
  }
  // The CRC is of the uncompressed bytes, so one check serves both methods. `out` is emptied on a
  // mismatch so that a caller cannot take damaged bytes for the entry.
  if (Crc32(out.data(), out.size()) != entry.crc32) {
    out.clear();
    error = "damaged: " + entry.name + " fails its CRC check";
    return false;
  }
  return true;
}
