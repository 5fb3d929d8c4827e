// A built book as tests see it: the reader image, the text, its NUL, and
// the book index behind it. Header only; link quillark_builder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "builder/book/book_index.h"
#include "builder/book/reading_aids.h"
#include "reader/image/reader_image.h"

// Where the chapter lines of a wrapped text start: lines that start with '~'.
inline std::vector<std::uint32_t> ChapterLinesOf(const std::string& text) {
  std::vector<std::uint32_t> lines;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '~') lines.push_back(static_cast<std::uint32_t>(at));
    const std::size_t end = text.find('\r', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

// The bytes a build writes behind the NUL of `text`.
inline std::string IndexBehind(const std::string& text) {
  const std::vector<unsigned char> index =
      MakeBookIndex(static_cast<std::uint32_t>(text.size()), ChapterLinesOf(text));
  return std::string(index.begin(), index.end());
}

// What a build counts of a wrapped `text` for the reading aids.
inline TextFigures FiguresOf(const std::string& text) {
  TextFigures figures;
  figures.length = static_cast<std::uint32_t>(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    while (figures.linesBeforeBlock.size() * BOOK_INDEX_BLOCK <= at)
      figures.linesBeforeBlock.push_back(figures.lines);
    if (text[at] == '\r') ++figures.lines;
  }
  figures.chapterLines = ChapterLinesOf(text);
  return figures;
}

// The bytes a build with the reading aids `aids` (BOOK_AID_* bits) writes
// behind the NUL of `text`: the index of version 2 and the aids' block.
inline std::string AidsBehind(const std::string& text, std::uint32_t aids) {
  std::vector<unsigned char> bytes =
      MakeBookIndex(static_cast<std::uint32_t>(text.size()), ChapterLinesOf(text), aids);
  const std::vector<unsigned char> block = MakeReadingAidsBlock(FiguresOf(text));
  bytes.insert(bytes.end(), block.begin(), block.end());
  return std::string(bytes.begin(), bytes.end());
}

// The bytes a build writes behind the NUL of a wide `text` (wide_text.h)
// with the wide font block `font` and the reading aids `aids`: the index of
// version 2, the reader extension and the font.
inline std::string WideBehind(const std::string& text, const std::vector<unsigned char>& font,
                              std::uint32_t aids = 0) {
  aids |= BOOK_AID_WIDE_TEXT;
  std::vector<unsigned char> bytes =
      MakeBookIndex(static_cast<std::uint32_t>(text.size()), ChapterLinesOf(text), aids);
  const std::vector<unsigned char> block = MakeReaderExtensionBlock(FiguresOf(text), aids);
  bytes.insert(bytes.end(), block.begin(), block.end());
  bytes.insert(bytes.end(), font.begin(), font.end());
  return std::string(bytes.begin(), bytes.end());
}

// What follows the reader image in a built file up to and including the
// text's NUL; "no image" or "no index" when the file does not start with
// the image (or with the image in a book's own character set: the same
// header and code, its own font tables) or does not end with the text's
// index.
inline std::string TextOfBook(const std::string& rom) {
  const std::string image(reinterpret_cast<const char*>(ReaderImage), kReaderImageSize);
  std::uint32_t widths = 0;  // where the font tables start: PointerTable entry 2
  for (int i = 3; i >= 0; --i) widths = widths << 8 | ReaderImage[IMAGE_POINTER_TABLE + PT_CHAR_WIDTHS + i];
  const std::size_t fontTables = widths - ROM_BASE;
  if (rom.size() < image.size() || rom.compare(0, fontTables, image, 0, fontTables) != 0) return "no image";
  const std::size_t nul = rom.find('\0', image.size());
  if (nul == std::string::npos) return "no NUL";
  const std::string text = rom.substr(image.size(), nul - image.size());
  if (rom.compare(nul + 1, std::string::npos, IndexBehind(text)) != 0) return "no index";
  return text + '\0';
}
