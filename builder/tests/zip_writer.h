// Writes small ZIP archives in memory for the EPUB tests.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "builder/epub/inflate_raw.h"
#include "builder/epub/zip_archive.h"

// One archive member. The order of the fields matters, as EpubFiles fills them by position.
struct ZipFile {
  std::string name;
  std::string data;
  bool deflate = true;
  bool dataDescriptor = false;  // sizes and CRC after the data, zeros in the local header
};

// Appends the low `bytes` bytes of `value`, lowest first: 0x04034b50 in 4 bytes becomes 50 4B 03
// 04. `bytes` must not exceed 4, because a shift by 32 or more is undefined for this type; 64-bit
// fields are therefore written as two calls, the value and then a zero high half.
inline void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

inline std::string RawDeflate(const std::string& data) {
  z_stream stream{};
  // Negative window bits make zlib leave out its own header and checksum, as ZIP members hold bare
  // deflate data.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // With room for the worst case, the single deflate call with Z_FINISH can complete the stream.
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  // Cuts off the unused part of the bound, since the caller takes the string's size as the
  // compressed size.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// With `zip64`, the archive as ZIP64 writers make it: the directory's
// sizes and offsets in ZIP64 extra fields, its counts in a ZIP64 end record.
inline std::string MakeZip(const std::vector<ZipFile>& files, bool zip64 = false) {
  // Members go straight into `zip` while their directory entries gather in `directory`, which is
  // appended after the last member.
  std::string zip, directory;
  for (const ZipFile& f : files) {
    std::string stored = f.deflate ? RawDeflate(f.data) : f.data;
    // The CRC is that of the uncompressed data, also for a deflated member.
    std::uint32_t crc = Crc32(f.data.data(), f.data.size());
    // Taken before the local header is written, so it points at the header's signature.
    std::uint32_t offset = static_cast<std::uint32_t>(zip.size());
    // Flag bit 3 (value 8) announces a data descriptor; method 8 is deflate and 0 is stored.
    int flags = f.dataDescriptor ? 8 : 0, method = f.deflate ? 8 : 0;
    PutLe(zip, 0x04034b50, 4);
    PutLe(zip, 20, 2);
    PutLe(zip, flags, 2);
    PutLe(zip, method, 2);
    PutLe(zip, 0, 4);  // time, date
    PutLe(zip, f.dataDescriptor ? 0 : crc, 4);
    PutLe(zip, f.dataDescriptor ? 0 : static_cast<std::uint32_t>(stored.size()), 4);
    PutLe(zip, f.dataDescriptor ? 0 : static_cast<std::uint32_t>(f.data.size()), 4);
    PutLe(zip, static_cast<std::uint32_t>(f.name.size()), 2);
    PutLe(zip, 4, 2);  // an extra field, so that its length counts
    zip += f.name;
    // The four extra bytes announced above: an id and a data length of 0. The directory's extra
    // length is 0 or 28, never 4, so a reader that finds the data with the directory's length
    // instead of the local one starts at the wrong byte.
    PutLe(zip, 0xCAFE, 2);
    PutLe(zip, 0, 2);
    zip += stored;
    if (f.dataDescriptor) {
      PutLe(zip, 0x08074b50, 4);
      PutLe(zip, crc, 4);
      PutLe(zip, static_cast<std::uint32_t>(stored.size()), 4);
      PutLe(zip, static_cast<std::uint32_t>(f.data.size()), 4);
    }
    // The directory entry holds the true CRC even when the local header has zeros, and the true
    // sizes too, either here or in the ZIP64 field.
    PutLe(directory, 0x02014b50, 4);
    PutLe(directory, 20, 2);
    PutLe(directory, 20, 2);
    PutLe(directory, flags, 2);
    PutLe(directory, method, 2);
    PutLe(directory, 0, 4);
    PutLe(directory, crc, 4);
    // All ones in a 32-bit field tells the reader to take the value from the ZIP64 extra field.
    PutLe(directory, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(stored.size()), 4);
    PutLe(directory, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(f.data.size()), 4);
    PutLe(directory, static_cast<std::uint32_t>(f.name.size()), 2);
    // 28 is the id and length, 2 bytes each, and three 8-byte values.
    PutLe(directory, zip64 ? 28 : 0, 2);  // extra
    PutLe(directory, 0, 2);               // comment
    PutLe(directory, 0, 2);               // disk
    PutLe(directory, 0, 2);               // internal attributes
    PutLe(directory, 0, 4);               // external attributes
    PutLe(directory, zip64 ? 0xFFFFFFFF : offset, 4);
    directory += f.name;
    if (zip64) {
      PutLe(directory, 1, 2);
      PutLe(directory, 24, 2);
      // The uncompressed size comes first here, the reverse of the order in the fixed fields
      // above.
      for (std::uint32_t value :
           {static_cast<std::uint32_t>(f.data.size()), static_cast<std::uint32_t>(stored.size()), offset}) {
        PutLe(directory, value, 4);
        PutLe(directory, 0, 4);
      }
    }
  }
  // Must be read before the directory is appended, as it is where the directory starts.
  std::uint32_t directoryOffset = static_cast<std::uint32_t>(zip.size());
  zip += directory;
  if (zip64) {
    const std::uint32_t recordOffset = static_cast<std::uint32_t>(zip.size());
    PutLe(zip, 0x06064b50, 4);
    // 44 is two versions of 2 bytes, two disk numbers of 4 and four 8-byte values; the signature
    // and this field are not counted.
    PutLe(zip, 44, 4), PutLe(zip, 0, 4);  // the record's size after this field
    PutLe(zip, 45, 2), PutLe(zip, 45, 2);
    PutLe(zip, 0, 4), PutLe(zip, 0, 4);  // disks
    // Entries on this disk, entries in all, directory size and directory offset.
    for (std::uint32_t value : {static_cast<std::uint32_t>(files.size()), static_cast<std::uint32_t>(files.size()),
                                static_cast<std::uint32_t>(directory.size()), directoryOffset}) {
      PutLe(zip, value, 4);
      PutLe(zip, 0, 4);
    }
    // The locator sits right in front of the end record and leads the reader back to the ZIP64
    // record.
    PutLe(zip, 0x07064b50, 4);
    PutLe(zip, 0, 4);
    PutLe(zip, recordOffset, 4), PutLe(zip, 0, 4);
    PutLe(zip, 1, 4);
  }
  PutLe(zip, 0x06054b50, 4);
  PutLe(zip, 0, 2);
  PutLe(zip, 0, 2);
  // With ZIP64 the counts, size and offset here are all ones, so a reader must follow the locator
  // to open the archive.
  PutLe(zip, zip64 ? 0xFFFF : static_cast<std::uint32_t>(files.size()), 2);
  PutLe(zip, zip64 ? 0xFFFF : static_cast<std::uint32_t>(files.size()), 2);
  PutLe(zip, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(directory.size()), 4);
  PutLe(zip, zip64 ? 0xFFFFFFFF : directoryOffset, 4);
  PutLe(zip, 0, 2);
  return zip;
}

// An EPUB with the given chapters (XHTML bodies) in its spine, as a
// mainstream writer lays it out: mimetype stored first, the package in
// OEBPS/, the documents in OEBPS/Text/; `language` its dc:language.
inline std::vector<ZipFile> EpubFiles(const std::string& title, const std::string& author,
                                      const std::vector<std::string>& bodies, const std::string& language = "en") {
  // Both grow in the same loop, so each spine entry's idref has its manifest item. Title, author
  // and bodies are inserted unescaped and must already be valid markup.
  std::string manifest, spine;
  std::vector<ZipFile> files = {
      {"mimetype", "application/epub+zip", false},
      {"META-INF/container.xml",
       "<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
       "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n<rootfiles>\n"
       "<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>\n"
       "</rootfiles>\n</container>\n"},
  };
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    std::string n = std::to_string(i + 1);
    // The href is relative to OEBPS/ and writes the space as %20, while the member's name has a
    // real space: a reader finds the chapter only after decoding the href.
    manifest +=
        "<item id=\"c" + n + "\" href=\"Text/chapter%20" + n + ".xhtml\" media-type=\"application/xhtml+xml\"/>\n";
    spine += "<itemref idref=\"c" + n + "\"/>\n";
    files.push_back({"OEBPS/Text/chapter " + n + ".xhtml",
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE html>\n"
                     "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>" +
                         title +
                         "</title><link rel=\"stylesheet\" href=\"../Styles/style.css\"/>"
                         "<style>p { margin: 0 }</style></head>\n<body>" +
                         bodies[i] + "</body></html>\n"});
  }
  // Built after the loop, when the manifest and spine are complete, so it follows the chapters in
  // the archive.
  files.push_back({"OEBPS/content.opf",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"id\">\n"
                   "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
                   "<dc:identifier id=\"id\">urn:x</dc:identifier>\n<dc:title>" +
                       title + "</dc:title>\n<dc:creator>" + author + "</dc:creator>\n<dc:language>" + language +
                       "</dc:language>\n</metadata>\n<manifest>\n" + manifest +
                       "<item id=\"css\" href=\"Styles/style.css\" media-type=\"text/css\"/>\n"
                       "</manifest>\n<spine>\n" +
                       spine + "</spine>\n</package>\n"});
  files.push_back({"OEBPS/Styles/style.css", "body { margin-left: 5% }"});
  return files;
}

// The same EPUB laid out as a vertical Japanese or Chinese book: columns
// from top to bottom, right to left (the style sheet's writing-mode) and
// pages turned to the left (the spine's page-progression-direction).
inline std::vector<ZipFile> VerticalEpub(std::vector<ZipFile> files) {
  // Finds the two members by the exact names EpubFiles gives them and changes the copy passed in.
  for (ZipFile& file : files) {
    if (file.name == "OEBPS/content.opf") {
      // The 7 is the length of "<spine>". If the package has no such tag, as after a first call,
      // find gives npos and replace throws std::out_of_range.
      file.data.replace(file.data.find("<spine>"), 7, "<spine page-progression-direction=\"rtl\">");
    } else if (file.name == "OEBPS/Styles/style.css") {
      // Replaces the whole style sheet, so the 5% margin goes. The tcy class lets a body set a
      // short run horizontally within a column.
      file.data =
          "html { -epub-writing-mode: vertical-rl; writing-mode: vertical-rl }\n"
          ".tcy { -epub-text-combine: horizontal; text-combine-upright: all }\n";
    }
  }
  return files;
}
