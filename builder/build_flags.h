// What a build is asked to do, and how it ended: the values that pass
// between a front end and BuildRom.
#pragma once

// A bit set of build options.
using BuildFlags = int;
inline constexpr BuildFlags InputIsHtml = 4;    // convert the source from HTML first
inline constexpr BuildFlags UnwrapFirst = 2;    // join hard-wrapped lines before wrapping
inline constexpr BuildFlags InputIsHtml5 = 8;   // convert a web page or XHTML document
                                                // with the HTML5 converter (not InputIsHtml)
inline constexpr BuildFlags InputIsEpub = 16;   // read the source as an EPUB book
inline constexpr BuildFlags MarkChapters = 32;  // mark the chapter headings of plain text
// The reading aids on the console (the book carries them behind its index):
inline constexpr BuildFlags ShowProgress = 64;            // the progress line under the page
inline constexpr BuildFlags ChapterMenus = 128;           // Right: where am I; Left: the chapter list
inline constexpr BuildFlags AllowMissingGlyphs = 0x1000;  // build a book even when most of
                                                          // its characters have no glyph
inline constexpr BuildFlags UnwrapAuto = 0x2000;          // unwrap plain text if its lines were broken
                                                          // at a fixed width (see DecideUnwrap)
inline constexpr BuildFlags RubyReadings = 0x8000;        // a ruby's reading in parentheses behind
                                                          // its base text (HTML5 and EPUB books)
inline constexpr BuildFlags SmoothFont = 0x4000;          // the font's edges in grey, not tinted for an
                                                          // RGB-striped screen (see SmoothPalette)

// The largest cartridge, 32 MiB: no output file of a build (image, text
// and NUL) and no temporary file grows past it.
inline constexpr long long kCartridgeLimit = 32LL * 1024 * 1024;

// The text encodings the builder decodes: of a book (as --encoding names
// them), of a web page (as it declares its charset or its byte order mark
// says).
enum class TextEncoding {
  Utf8 = 2,
  Utf16Le = 3,
  Utf16Be = 4,
  Windows1252 = 5,  // the bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, unassigned, as U+0081 etc.
  Latin1 = 6,       // ISO 8859-1: every byte as the code point of its value, 0x80-0x9F control codes
};

// The source's encoding, in bits 8 to 11: a TextEncoding, or EncodingAsIs,
// the default, which takes the bytes as they are, already in the console's
// set, or EncodingAuto. The others decode the source on the way into the
// first stage (see DecodedInput), except EncodingWindows1252, the console's
// own set, which is the same as EncodingAsIs.
inline constexpr BuildFlags EncodingMask = 0xF00;
constexpr BuildFlags EncodingFlag(TextEncoding encoding) { return static_cast<BuildFlags>(encoding) << 8; }
inline constexpr BuildFlags EncodingAsIs = 0x000;
inline constexpr BuildFlags EncodingAuto = 0x100;  // UTF-8 or UTF-16 if the source says so
inline constexpr BuildFlags EncodingUtf8 = EncodingFlag(TextEncoding::Utf8);                // 0x200
inline constexpr BuildFlags EncodingUtf16Le = EncodingFlag(TextEncoding::Utf16Le);          // 0x300
inline constexpr BuildFlags EncodingUtf16Be = EncodingFlag(TextEncoding::Utf16Be);          // 0x400
inline constexpr BuildFlags EncodingWindows1252 = EncodingFlag(TextEncoding::Windows1252);  // 0x500
inline constexpr BuildFlags EncodingLatin1 = EncodingFlag(TextEncoding::Latin1);            // 0x600

// The result of a build: 0 for success, otherwise the step that failed.
using BuildResult = int;
inline constexpr BuildResult BuildOk = 0;
inline constexpr BuildResult SourceOpenFailed = 1;   // the source cannot be opened
inline constexpr BuildResult HtmlStageFailed = 2;    // "tagstrip.tmp" cannot be created
inline constexpr BuildResult UnwrapStageFailed = 3;  // "unwrap.tmp" cannot be created,
                                                     // or "tagstrip.tmp" not reopened
inline constexpr BuildResult OutputOpenFailed = 4;   // the output cannot be created
inline constexpr BuildResult WrapStageFailed = 5;    // the last temporary file cannot
                                                     // be reopened
inline constexpr BuildResult WriteOrReadFailed = 6;  // a read, write, flush or close
                                                     // failed on any file
inline constexpr BuildResult OutputIsSource = 7;     // the output names the source file
inline constexpr BuildResult BookTooLarge = 8;       // the book, or a stage's file, would
                                                     // pass kCartridgeLimit
inline constexpr BuildResult EpubInvalid = 9;        // the source is not a readable EPUB
                                                     // (BuildFailure::reason says why)
// 10 was the decoding stage's own file, which "decode.tmp" no longer is: the
// source is decoded on the way into the next stage. The number stays taken.
inline constexpr BuildResult DecodeStageFailed = 10;
inline constexpr BuildResult ChapterStageFailed = 11;  // "chapters.tmp" cannot be created,
                                                       // or the previous file not reopened
inline constexpr BuildResult GlyphsMissing = 12;       // more than half of the text's characters
                                                       // have no glyph (BuildFailure::reason
                                                       // names the script), without
                                                       // AllowMissingGlyphs
