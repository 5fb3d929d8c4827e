// ReadWideFont: the wide font block that follows the reader extension's
// checksum, checked as the extension's start checks it before the reader
// draws a line with it, so that the preview draws wide text exactly when
// the console does.
#include "preview/loaded_book.h"

#include "builder/book/book_index.h"
#include "preview/accept_extension.h"
#include "reader/reader_layout.h"

BookWideFont ReadWideFont(ByteView file, const AcceptedBookIndex& index) {
  BookWideFont none;
  if ((index.aids & BOOK_AID_WIDE_TEXT) == 0) return none;
  const std::optional<AcceptedExtension> extension = AcceptExtension(file, index);
  if (!extension) return none;
  const std::size_t at = extension->end;
  const std::size_t header = 4 * WIDE_FONT_HEADER_WORDS;
  if (at > file.size() || file.size() - at < header) return none;
  if (WordAt(file, at) != WIDE_FONT_SIGNATURE_0 || WordAt(file, at + 4) != WIDE_FONT_SIGNATURE_1 ||
      WordAt(file, at + 8) != WIDE_FONT_VERSION) {
    return none;
  }
  const std::uint32_t glyphs = WordAt(file, at + 12), notice = WordAt(file, at + 16);
  if (glyphs < 1 || glyphs > WIDE_GLYPH_LIMIT || notice > WIDE_NOTICE_LIMIT) return none;
  const std::size_t widths = at + header;
  const std::size_t art = widths + (glyphs + 3) / 4 * 4;
  const std::size_t sum = art + std::size_t{glyphs} * WIDE_GLYPH_BYTES + (notice + 3) / 4 * 4;
  if (sum + 4 > file.size()) return none;
  if (WordAt(file, sum) != IndexChecksum(&file[at], (sum - at) / 4)) return none;
  BookWideFont font;
  font.widths.assign(file.begin() + widths, file.begin() + widths + glyphs);
  for (std::uint8_t width : font.widths) {
    if (width < 1 || width > WIDE_GLYPH_COLUMNS) return none;
  }
  font.columns.resize(std::size_t{glyphs} * WIDE_GLYPH_COLUMNS);
  for (std::size_t i = 0; i < font.columns.size(); ++i) {
    font.columns[i] = static_cast<std::uint16_t>(file[art + 2 * i] | file[art + 2 * i + 1] << 8);
  }
  return font;
}
