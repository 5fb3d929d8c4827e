// BuildRom: from a source file to a complete cartridge image.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "builder/build_flags.h"
#include "builder/charset/book_charset.h"
#include "builder/decode/source_kind.h"

// What went wrong in a failed build, for a front end that explains it.
struct BuildFailure {
  const char* action = "";  // "open", "create", "reopen", "read" or "write"
  const char* path = "";    // the file it was done to, as BuildRom named it
  int systemError = 0;      // the errno value it failed with
  std::string reason;       // EpubInvalid: what is wrong with the book; GlyphsMissing:
                            // "the text is 79% Arabic, which the console's font cannot show"
};

// What a successful build made, counted while the text was written.
struct BuildReport {
  long long bytes = 0;                   // the output's size: image, text and NUL
  long long lines = 0;                   // lines of the text (each ended by a CR)
  long long chapters = 0;                // lines that start with '~'
  std::uint32_t aids = 0;                // the reading aids the book carries (BOOK_AID_* bits)
  long long wideGlyphs = 0;              // a wide book's glyphs in its own font (report.charset.wide())
  long long bytesAfterCtrlZ = 0;         // source bytes a 0x1A left out
  long long charactersWithoutGlyph = 0;  // characters the console cannot draw
  long long bytesNotValidUtf8 = 0;       // read as UTF-8: stray bytes, each one '?'
  // With UnwrapAuto on plain text: what was decided and why ("unwrapped:
  // lines were broken at 72 characters"); empty otherwise.
  std::string unwrapDecision;
  ScriptCounts missingByScript{};             // the same, by script
  long long characters = 0;                   // of the text, as the first stage wrote it
  SourceKind sourceKind = SourceKind::kText;  // see PeekSourceKind (not asked of an EPUB)
  BookCharset charset;                        // the set the text is written in
  // The scripts without a glyph and their share of the characters, most
  // first ("Greek 0.4%"); empty when every character has one.
  std::string MissingScripts() const;
  // Where each chapter line starts, in bytes from the start of the text
  // (file offset kReaderImageSize).
  std::vector<std::uint32_t> chapterLines;
};

// Writes `outputPath`: the 8192-byte ReaderImage, the text of `sourcePath`
// wrapped for the console's screen (lines ended by CR), then one NUL.
//
// The source is read with text-mode rules (CR LF as LF, 0x1A ends it),
// except by the EPUB and HTML5 stages, which read it as it is and find its
// charset themselves. A source in an encoding of EncodingMask other than
// the console's own is decoded (see DecodedInput) on the way into the first
// stage, which reads its characters, with no file between. The optional
// stages run in a fixed order, each into a temporary file of its own in the
// current working directory ("epub.tmp" for InputIsEpub, "tagstrip.tmp"
// for InputIsHtml, "html5.tmp" for InputIsHtml5, "unwrap.tmp" for
// UnwrapFirst, "chapters.tmp" for MarkChapters), so two builds must not run
// in one directory at once. An EPUB's documents go through the HTML5
// converter in its own stage, so InputIsEpub makes InputIsHtml,
// InputIsHtml5 and the decoding idle, and InputIsHtml5 makes InputIsHtml
// and the decoding idle. Before the decoding and each stage a label
// ("DECODE\n", "EPUB\n", "TAGSTRIP\n", "HTML5\n", "UNWRAP\n", "CHAPTERS\n",
// "WRAP\n") goes to standard error. The output is created only after those
// stages succeeded, and after a successful build every temporary name is
// deleted.
//
// The output is replaced only by a complete book (see OutputFile): a
// failure leaves an existing output as it was. An output that is the
// source file itself is refused (OutputIsSource), and so is a book whose
// output, or any temporary file, would pass kCartridgeLimit, or whose
// source goes on past kSourceLimit (BookTooLarge): an endless source ends.
//
// Returns a BuildResult. A failure returns at once, closing what is open;
// the temporary files of the stages that succeeded stay, one that a stage
// left incomplete is removed. When `failure` is given, it tells what
// failed; when `report` is given, a success fills it.
BuildResult BuildRom(const char* sourcePath, const char* outputPath, BuildFlags flags, BuildFailure* failure,
                     BuildReport* report);
BuildResult BuildRom(const char* sourcePath, const char* outputPath, BuildFlags flags, BuildFailure* failure);
BuildResult BuildRom(const char* sourcePath, const char* outputPath, BuildFlags flags);

// BuildRom into a stream the caller owns and keeps open (standard output);
// it is flushed, not closed. Nothing is replaced, so the same-file check
// does not apply.
BuildResult BuildRomInto(const char* sourcePath, std::FILE* output, BuildFlags flags, BuildFailure* failure,
                         BuildReport* report);

// How much of a source a build reads at most: a book that fits a cartridge
// never needs more, even as markup-heavy HTML or two bytes a character.
inline constexpr long long kSourceLimit = 4 * kCartridgeLimit;

// The names of every temporary file a build may make in its working
// directory, for a caller that must remove them itself.
std::vector<const char*> BuildTemporaryFileNames();
