/*
 * Composes the texts that tell a user how a build went: failure, summary, warnings and refusals.
 * BuildFailureText chooses its sentence by the build's result and falls back to a general one made
 * of step, action, path and system error. DialogMessageForBuild takes a finished PrivateBuild,
 * gathers these texts as detail lines, and WithDetails puts them under the fixed text and caption
 * for the result. The functions keep no state between calls.
 */
#include "gui/ops/build_messages.h"

#include <cstring>

#include "gui/ops/frontend_ops.h"
#include "reader/reader_layout.h"

namespace {

// A book larger than this does not fit a multiboot transfer into work RAM.
constexpr long long kMultibootLimit = 256 * 1024;

// The part of the build that a failure code names; the file and the
// action tell the rest.
const char* StepOf(BuildResult result) {
  // Each text begins with a space because it follows "build failed" directly. A result not listed
  // adds nothing, which gives "build failed: cannot ...".
  switch (result) {
    case SourceOpenFailed: return " while opening the source";
    case DecodeStageFailed: return " in the decoding stage";
    case HtmlStageFailed: return " in the HTML stage";
    case UnwrapStageFailed: return " in the unwrap stage";
    case ChapterStageFailed: return " in the chapters stage";
    case OutputOpenFailed: return " while creating the output";
    case WrapStageFailed: return " in the wrap stage";
    default: return "";
  }
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The summary's note of the reading aids a book carries, if any.
std::string ReadingAidsText(std::uint32_t aids) {
  if (aids == 0) return "";
  std::string text = "; on the console: ";
  if (aids & BOOK_AID_PROGRESS_LINE) text += "a progress line";
  // The comma is needed only between the two notes, so a book with one aid gets none.
  if (aids == (BOOK_AID_PROGRESS_LINE | BOOK_AID_MENUS)) text += ", ";
  if (aids & BOOK_AID_MENUS) text += "where am I (Right), the chapter list (Left)";
  return text;
}

// The first "\n" ends the fixed text and each detail line brings its own, so a blank line
// separates the two parts. Without details the fixed text stands alone.
DialogMessage WithDetails(BuildResult result, const std::vector<std::string>& lines) {
  BuildMessage fixed = MessageForBuildResult(result);
  DialogMessage message{fixed.text, fixed.caption};
  if (!lines.empty()) message.text += "\n";
  for (const std::string& line : lines) message.text += "\n" + line;
  return message;
}

}  // namespace

std::string BuildFailureText(const PrivateBuild& build, const std::string& source,
                             const std::string& output) {
  // Tested before the result, since after a setup error no build has run and build.result says
  // nothing about one.
  if (build.setupError) {
    return "cannot create a private working directory: " + build.setupError.message();
  }
  if (build.result == OutputIsSource) return OutputIsSourceText(source, output);
  if (build.result == EpubInvalid) {
    return "build failed: " + Quoted(source) + " is not a readable EPUB book: " + build.failure.reason;
  }
  if (build.result == GlyphsMissing) {
    return "build failed: " + Quoted(source) + ": " + build.failure.reason;
  }
  if (build.result == BookTooLarge) {
    // One result covers two causes, told apart by the path: the source file itself is too long, or
    // the text made from it is. The comparison works because BuildInPrivateFolder puts the
    // caller's own spelling of the source in failedPath, so source must be the same string here.
    if (build.failedPath == source && !build.failedPathIsTemporary) {
      return "build failed: the book is too large: the source " + Quoted(source) +
             " goes on past 128 MiB, more than a book for the largest cartridge (32 MiB) needs";
    }
    return "build failed: the book is too large: the text of " + Quoted(source) +
           " passes the largest cartridge (32 MiB)";
  }
  // The closing quote is part of this string, so that the note on temporary files stands outside
  // the quotes; the opening one is added below.
  std::string path = build.failedPathIsTemporary ? build.failedPath + "' (temporary file)"
                                                 : build.failedPath + "'";
  std::string text = std::string("build failed") + StepOf(build.result) + ": cannot " +
                     build.failure.action + " '" + path + ": " +
                     std::strerror(build.failure.systemError);
#if defined(_WIN32)
  text += LongPathNote(build.failedPath);
#endif
  return text;
}

std::string LongPathNote(const std::string& path) {
  // UTF-8 to UTF-16 units: one per character, two beyond U+FFFF.
  long long units = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted. Characters U+0061, U+00E9
  // and U+1F600 take 1 + 2 + 4 bytes and count 1 + 1 + 2 = 4 units. The unsigned type matters: a
  // signed char could never reach 0xF0.
  for (unsigned char c : path) {
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  // An empty note lets the caller append the result without a test of its own.
  if (units < 260) return "";
  return " (the path is " + std::to_string(units) +
         " characters long: Windows opens paths of 260 characters or more only where long paths "
         "are enabled)";
}

std::string BuildSummaryText(const std::string& output, const BuildReport& report) {
  return output + ": " + std::to_string(report.bytes) + " bytes, " + std::to_string(report.lines) +
         " lines, " + std::to_string(report.chapters) + " chapters, " +
         std::to_string(report.charactersWithoutGlyph) + " characters without a glyph" +
         (report.charactersWithoutGlyph > 0 ? " (" + report.MissingScripts() + ")" : "") +
         ReadingAidsText(report.aids);
}

std::vector<std::string> BuildWarningTexts(const std::string& source, const std::string& output,
                                           const BuildReport& report) {
  std::vector<std::string> warnings;
  if (report.bytesAfterCtrlZ > 0) {
    warnings.push_back(Quoted(source) + ": the " + std::to_string(report.bytesAfterCtrlZ) +
                       " bytes after a Ctrl-Z (0x1A) byte are left out, as text-mode reading ends there");
  }
  if (report.bytesNotValidUtf8 > 0) {
    warnings.push_back(Quoted(source) + ": " + std::to_string(report.bytesNotValidUtf8) +
                       " bytes were not valid UTF-8");
  }
  // Only a book meant for a multiboot transfer (named .mb, as such images
  // are) must fit work RAM; a cartridge or an emulator reads any size.
  if (report.bytes > kMultibootLimit && IsMultibootPath(output)) {
    warnings.push_back(output + " is larger than 256 KiB: too big for a multiboot transfer");
  }
  return warnings;
}

std::string OutputIsSourceText(const std::string& source, const std::string& output) {
  // "standard output" is a stream's name and not a path, so it goes without quotes.
  std::string named = output == "standard output" ? output : "the output " + Quoted(output);
  return "build refused: " + named + " is the source " + Quoted(source) + " itself";
}

std::string OutputIsNotABookText(const std::string& output) {
  return "build refused: the output " + Quoted(output) + " exists and is not a book made by quillark";
}

std::string ReplaceNonBookQuestion(const std::string& output) {
  return FileNameOf(output) + " exists and is not a book. Replace it?";
}

DialogMessage DialogMessageForBuild(const PrivateBuild& build, const std::string& source,
                                    const std::string& output) {
  // Goes first because this refusal has its own dialog text, which also says what to do next.
  if (build.result == OutputIsSource) return DialogMessageForOutputIsSource(source, output);
  if (build.setupError || build.result != BuildOk) {
    // After a setup error the result is not a build's, so SourceOpenFailed supplies the fixed text
    // and caption, while the detail line names the folder problem.
    return WithDetails(build.setupError ? SourceOpenFailed : build.result,
                       {BuildFailureText(build, source, output)});
  }
  std::vector<std::string> lines = {BuildSummaryText(output, build.report)};
  for (const std::string& warning : BuildWarningTexts(source, output, build.report)) {
    // The prefix is added here because BuildWarningTexts returns the bare sentences.
    lines.push_back("Warning: " + warning);
  }
  return WithDetails(BuildOk, lines);
}

// Needs only the two paths, so the refusal can be shown without a PrivateBuild.
DialogMessage DialogMessageForOutputIsSource(const std::string& source, const std::string& output) {
  return WithDetails(OutputIsSource, {OutputIsSourceText(source, output) + "; choose another ROM file"});
}
