#include "builder/decode/source_kind.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/scratch_directory.h"

namespace {

using SourceKindTest = ScratchDirectoryTest;

// (the file's first bytes, whether they plainly hold no text)
TEST_F(SourceKindTest, EmptyFilesPicturesArchivesAndOfficeDocuments) {
  const std::pair<std::string, SourceKind> cases[] = {
      {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), SourceKind::kBinary},
      {"\xFF\xD8\xFF\xE0 JFIF", SourceKind::kBinary},
      {"GIF89a", SourceKind::kBinary},
      {"%PDF-1.7\n", SourceKind::kBinary},
      {"PK\x03\x04 a .docx", SourceKind::kBinary},
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 a .doc", SourceKind::kBinary},
      {std::string("words\0and\0\0more", 15), SourceKind::kBinary},  // NULs at even and odd offsets
      {"Plain words, a line.\n", SourceKind::kText},
      {"", SourceKind::kEmpty},
      {"%PDF", SourceKind::kText},                              // too short for the signature
      {std::string("H\0e\0l\0l\0o\0", 10), SourceKind::kText},  // UTF-16LE
      {std::string("\xFE\xFF\0H\0i", 6), SourceKind::kText},    // UTF-16BE
  };
  for (const auto& [bytes, kind] : cases) {
    std::ofstream("book.txt", std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_EQ(PeekSourceKind("book.txt"), kind) << bytes;
  }
  EXPECT_EQ(PeekSourceKind("missing.txt"), SourceKind::kText);
  EXPECT_EQ(PeekSourceKind("."), SourceKind::kText);  // no regular file
}

}  // namespace
