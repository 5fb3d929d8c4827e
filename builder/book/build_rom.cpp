#include "builder/book/build_rom.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "builder/book/book_index.h"
#include "builder/book/reading_aids.h"
#include "builder/book/wide_book.h"
#include "builder/book/wide_font_block.h"
#include "builder/charset/book_font.h"
#include "builder/charset/char_width_table.h"
#include "builder/decode/byte_input.h"
#include "builder/decode/decode_text.h"
#include "builder/epub/epub_book.h"
#include "builder/html/html_to_text.h"
#include "builder/html5/html5_to_text.h"
#include "builder/text/mark_chapters.h"
#include "builder/text/unwrap_text.h"
#include "builder/text/wrap_text.h"
#include "builder/text/wrap_wide_text.h"
#include "files/file_identity.h"
#include "files/output_file.h"
#include "files/stream_buffer.h"
#include "files/unfinished_files.h"
#include "reader/image/reader_image.h"
#include "reader/reader_layout.h"

namespace {

// An optional stage, which hands its text on through a temporary file. A
// stage runs when `wanted` says so for the build's flags; it reads the text
// so far and writes its own, and may add to the report. It returns 0, -1
// when a stream is missing (the build fails with `failure`), or 1 when its
// input is not what it reads (the build fails with `invalid`, `reason`
// saying why). A stage that reads the source as it is gets it without the
// text-mode rules.
struct Stage {
  const char* label;
  const char* fileName;
  bool (*wanted)(BuildFlags flags);
  int (*run)(ByteInput& input, std::FILE* output, BuildFlags flags, BuildReport& report, std::string& reason);
  BuildResult failure;
  bool readsSourceAsIs = false;
  BuildResult invalid = BuildOk;
};

// Whether the source's encoding needs decoding: every one but the
// console's own set. An EPUB and an HTML5 document find their charset
// themselves and read the source as it is. A Unicode source is decoded on
// the way into the first stage that reads it, with no file of its own.
bool NeedsDecoding(BuildFlags flags) {
  if ((flags & (InputIsEpub | InputIsHtml5)) != 0) return false;
  BuildFlags encoding = flags & EncodingMask;
  return encoding != EncodingAsIs && encoding != EncodingWindows1252;
}

// What a stage that reads the source returns when the book wants a set of
// its own, which it learns only from the text it wrote: it runs again.
constexpr int kRunAgainInCharset = 2;

void NoteCharacters(BuildReport& report, const CharacterTally& tally) {
  report.missingByScript = tally.missing;
  report.charactersWithoutGlyph = tally.withoutGlyph();
  report.characters = tally.characters;
}

// After a first run in Windows-1252: whether the text wants a set of its own.
int AgainIfAnotherSet(const CharacterTally& tally, BuildReport& report) {
  if (!report.charset.isWindows1252()) return 0;
  BookCharset charset = ChooseWideOrBookCharset(tally.counts, tally.characters);
  if (charset.isWindows1252()) return 0;
  report.charset = std::move(charset);
  return kRunAgainInCharset;
}

int RunEpub(ByteInput& in, std::FILE* out, BuildFlags flags, BuildReport& report, std::string& reason) {
  EpubText text;
  // Documents beyond the cartridge's size are not converted: the build
  // then fails as too large when the stage ends.
  int status = EpubToText(in.file(), out, reason, &text, kCartridgeLimit, &report.charset, flags);
  NoteCharacters(report, text.tally);
  return status == 0 ? AgainIfAnotherSet(text.tally, report) : status;
}

int RunHtml5(ByteInput& in, std::FILE* out, BuildFlags flags, BuildReport& report, std::string&) {
  CharacterTally tally;
  int status = Html5ToText(in, out, report.charset, tally, flags);
  NoteCharacters(report, tally);
  return status == 0 ? AgainIfAnotherSet(tally, report) : status;
}

// UnwrapFirst always unwraps; UnwrapAuto looks at plain text first.
bool WantsUnwrap(BuildFlags flags) {
  if ((flags & UnwrapFirst) != 0) return true;
  return (flags & UnwrapAuto) != 0 && (flags & (InputIsHtml | InputIsHtml5 | InputIsEpub)) == 0;
}

int RunUnwrap(ByteInput& in, std::FILE* out, BuildFlags flags, BuildReport& report, std::string&) {
  if ((flags & UnwrapFirst) != 0) return UnwrapText(in, out);
  UnwrapDecision decision;
  int status = UnwrapTextIfWrapped(in, out, decision);
  report.unwrapDecision = (decision.unwrap ? "unwrapped: " : "not unwrapped: ") + decision.reason;
  return status;
}

// In the order they run. A new stage is one line here. The decoding of a
// Unicode source (DecodedInput) comes first, on the way into the next stage.
const Stage kStages[] = {
    {"EPUB\n", "epub.tmp", [](BuildFlags flags) { return (flags & InputIsEpub) != 0; }, RunEpub, HtmlStageFailed,
     true, EpubInvalid},
    {"TAGSTRIP\n", "tagstrip.tmp",
     [](BuildFlags flags) { return (flags & (InputIsHtml | InputIsHtml5 | InputIsEpub)) == InputIsHtml; },
     [](ByteInput& in, std::FILE* out, BuildFlags, BuildReport&, std::string&) { return HtmlToText(in, out); },
     HtmlStageFailed},
    {"HTML5\n", "html5.tmp",
     [](BuildFlags flags) { return (flags & (InputIsHtml5 | InputIsEpub)) == InputIsHtml5; }, RunHtml5,
     HtmlStageFailed, true},
    {"UNWRAP\n", "unwrap.tmp", WantsUnwrap, RunUnwrap, UnwrapStageFailed},
    {"CHAPTERS\n", "chapters.tmp", [](BuildFlags flags) { return (flags & MarkChapters) != 0; },
     [](ByteInput& in, std::FILE* out, BuildFlags, BuildReport&, std::string&) {
       return MarkChapterHeadings(in, out);
     },
     ChapterStageFailed},
};

// What decoding the source counted, added to the build's report.
void AddDecoding(const DecodeReport& decoded, BuildReport& report) {
  report.charactersWithoutGlyph += decoded.charactersWithoutGlyph;
  report.bytesNotValidUtf8 += decoded.invalidBytes;
  report.missingByScript = decoded.missing;
  report.characters = decoded.characters;
}

// Decoding a book: its text in the set made for it. The older HTML stage
// writes its character references as Windows-1252 bytes, so its books keep
// that set.
void ChooseCharset(DecodedInput& decoded, BuildFlags flags, BuildReport& report) {
  if ((flags & InputIsHtml) == 0) report.charset = decoded.ChooseCharset();
}

// The same for a stage that writes a file of its own: the set may be chosen
// on the way, as nothing written before it depends on the set.
void ChooseCharsetOnTheWay(DecodedInput& decoded, BuildFlags flags, BuildReport& report) {
  if ((flags & InputIsHtml) != 0) return;
  decoded.ChooseCharsetOnTheWay([&report](const BookCharset& charset) { report.charset = charset; });
}

BuildResult Fail(BuildFailure* failure, BuildResult result, const char* action, const char* path,
                 int systemError) {
  if (failure != nullptr) *failure = {action, path, systemError, ""};
  return result;
}

// The stream the next stage reads: the source (with text-mode rules) until
// a temporary stage has run, then that stage's file. Null when it could not
// be opened; `openError` then says why.
struct CurrentInput {
  std::FILE* file;
  const char* path;
  bool isSource;
  int openError;

  ByteInput Bytes(bool asIs = false) const {
    return isSource && !asIs ? ByteInput::TextMode(file) : ByteInput::Binary(file);
  }
  // Whether a stage that reads `asIs` (or not) gets the source decoded.
  bool Decoded(BuildFlags flags, bool asIs = false) const { return isSource && !asIs && NeedsDecoding(flags); }
  void Close() {
    if (file != nullptr) std::fclose(file);
    file = nullptr;
  }
};

// The bounds every stage runs within, checked before each block of input:
// the source read so far, what the stage wrote so far, and a stop request.
struct Watch {
  const ByteInput* input;
  std::FILE* temporary;      // a temporary file, measured by its position
  const long long* written;  // or the count of text bytes written
  long long writtenLimit;

  static bool Stop(const void* context) {
    const Watch& watch = *static_cast<const Watch*>(context);
    return watch.input->bytesRead() > kSourceLimit || watch.Written() > watch.writtenLimit || BuildStopRequested();
  }

  long long Written() const {
    if (temporary != nullptr) return static_cast<long long>(std::ftell(temporary));
    return written != nullptr ? *written : 0;
  }
};

// After a stage that read `bytes` ended: why the watch stopped it, as a
// failure, or BuildOk. The source's bytes behind a 0x1A are counted here.
BuildResult Stopped(ByteInput& bytes, const Watch& watch, const CurrentInput& input, const char* written,
                    BuildReport& report, BuildFailure* failure, bool textMode = true) {
  if (BuildStopRequested()) return Fail(failure, WriteOrReadFailed, "read", input.path, EINTR);
  if (bytes.stopped()) {
    return bytes.bytesRead() > kSourceLimit ? Fail(failure, BookTooLarge, "read", input.path, EFBIG)
                                            : Fail(failure, BookTooLarge, "write", written, EFBIG);
  }
  if (watch.Written() > watch.writtenLimit) {
    return Fail(failure, BookTooLarge, "write", written, EFBIG);
  }
  if (input.isSource && textMode) report.bytesAfterCtrlZ = bytes.SkipRest();
  return BuildOk;
}

BuildResult Build(const char* sourcePath, OutputFile& output, const char* outputPath, BuildFlags flags,
                  BuildFailure* failure, BuildReport& report) {
  report = BuildReport{};  // the stages add to it
  if ((flags & InputIsEpub) == 0) report.sourceKind = PeekSourceKind(sourcePath);
  errno = 0;
  CurrentInput input{std::fopen(sourcePath, "rb"), sourcePath, true, 0};
  if (input.file == nullptr) return Fail(failure, SourceOpenFailed, "open", sourcePath, errno);

  StreamBuffer temporaryBuffer;  // each stage's file is closed before the next opens
  for (const Stage& stage : kStages) {
    if (!stage.wanted(flags)) continue;
    const bool decoding = input.Decoded(flags, stage.readsSourceAsIs);
    if (decoding) std::fputs("DECODE\n", stderr);
    std::fputs(stage.label, stderr);
    std::FILE* temporary = std::fopen(stage.fileName, "wb");
    int createError = errno;
    temporaryBuffer.Give(temporary);
    ByteInput bytes = input.Bytes(stage.readsSourceAsIs);
    Watch watch{&bytes, temporary, nullptr, kCartridgeLimit};
    bytes.StopWhen(Watch::Stop, &watch);
    std::optional<DecodedInput> decoded;
    if (decoding) {
      decoded.emplace(bytes, flags);
      decoded->ChooseSetsWith(ChooseWideOrBookCharset);
      ChooseCharsetOnTheWay(*decoded, flags, report);
    }
    std::string reason;
    int status = stage.run(decoded ? decoded->bytes() : bytes, temporary, flags, report, reason);
    if (status == kRunAgainInCharset) {
      // Once more from the start of the source, into a fresh file; a source
      // that cannot be read again (a pipe) keeps the first run.
      if (bytes.Restart(0)) {
        temporary = std::freopen(stage.fileName, "wb", temporary);
        createError = errno;
        temporaryBuffer.Give(temporary);
        watch.temporary = temporary;
        status = stage.run(bytes, temporary, flags, report, reason);
      } else {
        report.charset = BookCharset();
        status = 0;
      }
    }
    if (decoded) AddDecoding(decoded->report(), report);
    if (status > 0) {
      // The input is not what the stage reads: nothing of it is kept.
      input.Close();
      if (temporary != nullptr) std::fclose(temporary);
      std::remove(stage.fileName);
      Fail(failure, stage.invalid, "read", input.path, 0);
      if (failure != nullptr) failure->reason = reason;
      return stage.invalid;
    }
    if (status != 0) {
      // A stream was missing: this stage's file or the previous one's.
      bool inputMissing = input.file == nullptr;
      input.Close();
      if (temporary != nullptr) std::fclose(temporary);
      return inputMissing ? Fail(failure, stage.failure, "reopen", input.path, input.openError)
                          : Fail(failure, stage.failure, "create", stage.fileName, createError);
    }
    BuildResult stopped = Stopped(bytes, watch, input, stage.fileName, report, failure, !stage.readsSourceAsIs);
    input.Close();
    int writeError = CloseWritten(temporary);
    if (stopped != BuildOk || bytes.readError() != 0 || writeError != 0) {
      std::remove(stage.fileName);  // incomplete: as if this stage never ran
      if (stopped != BuildOk) return stopped;
      return bytes.readError() != 0 ? Fail(failure, WriteOrReadFailed, "read", input.path, bytes.readError())
                                    : Fail(failure, WriteOrReadFailed, "write", stage.fileName, writeError);
    }
    input = {std::fopen(stage.fileName, "rb"), stage.fileName, false, 0};
    input.openError = errno;
  }

  // A stream the caller gave may be a pipe, or append whatever is written.
  const bool ownOutput = output.stream() == nullptr;
  if (ownOutput) {
    if (int createError = output.Open(outputPath)) {
      input.Close();
      return Fail(failure, OutputOpenFailed, "create", outputPath, createError);
    }
  }

  const bool decoding = input.Decoded(flags);
  // The image carries the book's font. Where the output can be written
  // again (a file of the build's own), the set of a book `auto` decodes is
  // chosen on the way, when its text meets the first character beyond
  // ASCII, and the image and the widths are made anew then; the text before
  // is ASCII, the same in every set. A wide book is wrapped otherwise: when
  // the set chosen on the way is wide, the wrap starts again with the set
  // chosen ahead.
  std::FILE* stream = output.stream();
  const long imageAt = std::ftell(stream);
  const bool rewritable = ownOutput && imageAt >= 0 && std::fseek(stream, imageAt, SEEK_SET) == 0;
  WrapWidths widths;
  // The image with the font of `charset` (smooth when asked for), whose
  // widths the wrap then measures with. A wide book's ASCII is drawn with
  // the console's own font.
  auto imageFor = [&](const BookCharset& charset) {
    std::array<unsigned char, kReaderImageSize> image;
    if (charset.isWindows1252() || charset.wide() != nullptr) {
      std::copy(ReaderImage, ReaderImage + kReaderImageSize, image.begin());
    } else {
      const BookFont font = FontOf(charset);
      image = MakeBookImage(font);
      widths.Set(BookWidthTable(font));
    }
    if (flags & SmoothFont) MakeImageSmooth(image);
    return image;
  };
  ByteInput bytes = input.Bytes();
  WrappedText text;
  // Room for the image, the NUL and the index within the cartridge.
  Watch watch{&bytes, nullptr, &text.bytes, LongestIndexedText(kCartridgeLimit)};
  std::optional<DecodedInput> decoded;
  for (bool onTheWay = rewritable && (flags & InputIsHtml) == 0;; onTheWay = false) {
    if (decoding) std::fputs("DECODE\n", stderr);
    std::fputs("WRAP\n", stderr);
    bool imageWritten = false, wideOnTheWay = false;
    auto useFont = [&](const BookCharset& charset) {
      if (charset.wide() != nullptr) {
        wideOnTheWay = true;  // the rest of this wrap is thrown away
        return;
      }
      report.charset = charset;
      if (!imageWritten) return;  // it is written with this set's font
      const std::array<unsigned char, kReaderImageSize> image = imageFor(charset);
      const long at = std::ftell(stream);
      std::fseek(stream, imageAt, SEEK_SET);
      WriteBytes(image.data(), kReaderImageSize, stream);
      std::fseek(stream, at, SEEK_SET);
    };
    bytes.StopWhen(Watch::Stop, &watch);
    decoded.reset();
    if (decoding) {
      decoded.emplace(bytes, flags);
      decoded->ChooseSetsWith(ChooseWideOrBookCharset);
      if (onTheWay) {
        decoded->ChooseCharsetOnTheWay(useFont);
      } else {
        ChooseCharset(*decoded, flags, report);
      }
    }
    const std::array<unsigned char, kReaderImageSize> image = imageFor(report.charset);
    WriteBytes(image.data(), kReaderImageSize, stream);
    imageWritten = true;
    ByteInput& wrapped = decoded ? decoded->bytes() : bytes;
    const WideCharset* wide = report.charset.wide();
    const int status = wide != nullptr
                           ? WrapWideText(wrapped, stream, kScreenLineLimit, text, widths.measured(), *wide)
                           : WrapText(wrapped, stream, kScreenLineLimit, text, widths);
    if (status != 0) {
      output.Abandon();
      return Fail(failure, WrapStageFailed, "reopen", input.path, input.openError);
    }
    if (!wideOnTheWay) break;
    // Once more, from the start of the text, into a fresh output.
    output.Abandon();
    if (!bytes.Restart(0)) return Fail(failure, WriteOrReadFailed, "read", input.path, errno);
    if (int createError = output.Open(outputPath)) {
      input.Close();
      return Fail(failure, OutputOpenFailed, "create", outputPath, createError);
    }
    stream = output.stream();
    text = WrappedText{};
    widths = WrapWidths{};
  }
  if (decoded) AddDecoding(decoded->report(), report);
  // A book the console cannot show is no success.
  if ((flags & AllowMissingGlyphs) == 0 && 2 * report.charactersWithoutGlyph > report.characters) {
    input.Close();
    output.Abandon();
    int percent = 0;
    const Script script = LargestMissingScript(report.missingByScript, &percent, report.characters);
    Fail(failure, GlyphsMissing, "read", sourcePath, 0);
    if (failure != nullptr) {
      failure->reason = "the text is " + std::to_string(percent) + "% " + ScriptName(script) +
                        ", which the console's font cannot show";
      const bool wideScript = script == Script::Chinese || script == Script::Japanese || script == Script::Korean;
      if (wideScript && !HasWideFontArt()) {
        failure->reason +=
            std::string(" (this quillark was built without the fonts of ") + kWideFontPackages + ")";
      }
    }
    return GlyphsMissing;
  }
  if (report.charset.wide() != nullptr && kReaderAidsCodeSize == 0) {
    // The wide drawer is part of the reader extension, which this build lacks.
    input.Close();
    output.Abandon();
    Fail(failure, GlyphsMissing, "read", sourcePath, 0);
    if (failure != nullptr)
      failure->reason = "this quillark was built without the reader extension that draws wide text";
    return GlyphsMissing;
  }
  BuildResult stopped = Stopped(bytes, watch, input, outputPath, report, failure);
  input.Close();
  if (stopped != BuildOk) {
    output.Abandon();
    return stopped;
  }
  if (bytes.readError() != 0) {
    output.Abandon();
    return Fail(failure, WriteOrReadFailed, "read", input.path, bytes.readError());
  }
  WriteByte('\0', output.stream());
  const std::uint32_t textLength = static_cast<std::uint32_t>(text.bytes);
  // The reader extension follows the index, when the book asks for the
  // reading aids and this build has their code, and always in a wide book,
  // whose font follows it.
  const std::uint32_t aids = (kReaderAidsCodeSize != 0 ? ReadingAidsOf(flags) : 0) |
                             (report.charset.wide() != nullptr ? BOOK_AID_WIDE_TEXT : 0);
  std::vector<unsigned char> aidsBlock;
  if (aids != 0) {
    aidsBlock = MakeReaderExtensionBlock(
        {textLength, static_cast<std::uint32_t>(text.lines), text.linesBeforeBlock, text.chapterLines}, aids);
  }
  if (const WideCharset* wide = report.charset.wide()) {
    const std::vector<unsigned char> font = MakeWideFontBlock(*wide);
    aidsBlock.insert(aidsBlock.end(), font.begin(), font.end());
  }
  const long long bookBytes = static_cast<long long>(kReaderImageSize) + text.bytes + 1 +
                              static_cast<long long>(BookIndexBytes(textLength, aids) + aidsBlock.size());
  if (bookBytes > kCartridgeLimit) {
    output.Abandon();
    return Fail(failure, BookTooLarge, "write", outputPath, EFBIG);
  }
  WriteBookIndex(output.stream(), textLength, text.chapterLines, aids);
  WriteBytes(aidsBlock.data(), aidsBlock.size(), output.stream());
  if (int writeError = output.Commit()) {
    return Fail(failure, WriteOrReadFailed, "write", outputPath, writeError);
  }

  for (const Stage& stage : kStages) std::remove(stage.fileName);
  report.bytes = bookBytes;
  report.aids = aids & ~std::uint32_t{BOOK_AID_WIDE_TEXT};
  if (const WideCharset* wide = report.charset.wide())
    report.wideGlyphs = static_cast<long long>(wide->glyphs().size());
  report.lines = text.lines;
  report.chapters = static_cast<long long>(text.chapterLines.size());
  report.chapterLines = std::move(text.chapterLines);
  return BuildOk;
}

}  // namespace

BuildResult BuildRom(const char* sourcePath, const char* outputPath, BuildFlags flags, BuildFailure* failure,
                     BuildReport* report) {
  if (IsSameFile(sourcePath, outputPath)) {
    return Fail(failure, OutputIsSource, "write", outputPath, EEXIST);
  }
  BuildReport local;
  OutputFile output;
  return Build(sourcePath, output, outputPath, flags, failure, report != nullptr ? *report : local);
}

BuildResult BuildRom(const char* sourcePath, const char* outputPath, BuildFlags flags, BuildFailure* failure) {
  return BuildRom(sourcePath, outputPath, flags, failure, nullptr);
}

BuildResult BuildRom(const char* sourcePath, const char* outputPath, BuildFlags flags) {
  return BuildRom(sourcePath, outputPath, flags, nullptr, nullptr);
}

BuildResult BuildRomInto(const char* sourcePath, std::FILE* stream, BuildFlags flags, BuildFailure* failure,
                         BuildReport* report) {
  if (stream == nullptr) return Fail(failure, OutputOpenFailed, "create", "standard output", EBADF);
  if (IsSameFile(sourcePath, stream)) {
    return Fail(failure, OutputIsSource, "write", "standard output", EEXIST);
  }
  BuildReport local;
  OutputFile output;
  output.Use(stream);
  return Build(sourcePath, output, "standard output", flags, failure, report != nullptr ? *report : local);
}

std::string BuildReport::MissingScripts() const { return ScriptShares(missingByScript, characters); }

std::vector<const char*> BuildTemporaryFileNames() {
  std::vector<const char*> names;
  for (const Stage& stage : kStages) names.push_back(stage.fileName);
  return names;
}
