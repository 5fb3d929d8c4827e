#include "frontend/build_messages.h"

#include <cerrno>
#include <cstring>

#include "frontend/build_outcome.h"
#include "frontend/frontend_ops.h"
#include "reader/reader_layout.h"

#if defined(_WIN32)
#include <windows.h>

#include "files/wide_path.h"
#endif

namespace {

// A book larger than this does not fit a multiboot transfer into work RAM.
constexpr long long kMultibootLimit = EWRAM_BYTES;

// The part of the build that a failure code names; the file and the
// action tell the rest.
const char* StepOf(BuildResult result) {
  const BuildOutcome* outcome = BuildOutcomeOf(result);
  return outcome != nullptr ? outcome->step : "";
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

#if defined(_WIN32)

// The Windows error that a C runtime's errno value stands for, where the
// system has a message for it: 0 otherwise. A missing name is a missing
// file when a file is read, a missing folder when one is created.
DWORD WindowsErrorOf(int error, const std::string& action) {
  switch (error) {
    case ENOENT: return action == "create" ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOSPC: return ERROR_DISK_FULL;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL: return ERROR_INVALID_NAME;
    case ENOTDIR: return ERROR_DIRECTORY;
    case EMFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    default: return 0;
  }
}

// The system's own message for `code`, without its closing period and line
// end: "Access is denied". Empty when it has none.
std::string WindowsMessage(DWORD code) {
  wchar_t* text = nullptr;
  DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length > 0 ? NarrowPath(text) : std::string();
  LocalFree(text);
  while (!message.empty() && std::strchr(" .\r\n", message.back()) != nullptr) message.pop_back();
  return message;
}

#endif

// Why the system refused: on Windows in its own words ("Access is denied",
// "The system cannot find the path specified"), elsewhere strerror's.
std::string SystemReason(int error, const std::string& action) {
#if defined(_WIN32)
  // Windows has no message for a folder where a file must be.
  if (error == EISDIR) return "The folder is not a file";
  if (DWORD code = WindowsErrorOf(error, action)) {
    std::string message = WindowsMessage(code);
    if (!message.empty()) return message;
  }
#else
  (void)action;
#endif
  return std::strerror(error);
}

// The summary's note of the reading aids a book carries, if any.
std::string ReadingAidsText(std::uint32_t aids) {
  if (aids == 0) return "";
  std::string text = "; on the console: ";
  if (aids & BOOK_AID_PROGRESS_LINE) text += "a progress line";
  if (aids == (BOOK_AID_PROGRESS_LINE | BOOK_AID_MENUS)) text += ", ";
  if (aids & BOOK_AID_MENUS) text += "where am I (Right), the chapter list (Left)";
  return text;
}

DialogMessage WithDetails(BuildResult result, const std::vector<std::string>& lines) {
  BuildMessage fixed = MessageForBuildResult(result);
  DialogMessage message{fixed.text, fixed.caption};
  if (!lines.empty()) message.text += "\n";
  for (const std::string& line : lines) message.text += "\n" + line;
  return message;
}

}  // namespace

std::string BuildFailureText(const PrivateBuild& build, const std::string& source, const std::string& output) {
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
    if (build.failedPath == source && !build.failedPathIsTemporary) {
      return "build failed: the book is too large: the source " + Quoted(source) +
             " goes on past 128 MiB, more than a book for the largest cartridge (32 MiB) needs";
    }
    return "build failed: the book is too large: the text of " + Quoted(source) +
           " passes the largest cartridge (32 MiB)";
  }
  std::string path =
      build.failedPathIsTemporary ? build.failedPath + "' (temporary file)" : build.failedPath + "'";
  std::string text = std::string("build failed") + StepOf(build.result) + ": cannot " + build.failure.action +
                     " '" + path + ": " + SystemReason(build.failure.systemError, build.failure.action);
#if defined(_WIN32)
  text += LongPathNote(build.failedPath);
#endif
  return text;
}

std::string LongPathNote(const std::string& path) {
  // UTF-8 to UTF-16 units: one per character, two beyond U+FFFF.
  long long units = 0;
  for (unsigned char c : path) {
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  if (units < 260) return "";
  return " (the path is " + std::to_string(units) +
         " characters long: Windows opens paths of 260 characters or more only where long paths "
         "are enabled)";
}

std::string BuildSummaryText(const std::string& output, const BuildReport& report) {
  return output + ": " + std::to_string(report.bytes) + " bytes, " + std::to_string(report.lines) + " lines, " +
         std::to_string(report.chapters) + " chapters, " + std::to_string(report.charactersWithoutGlyph) +
         " characters without a glyph" +
         (report.charactersWithoutGlyph > 0 ? " (" + report.MissingScripts() + ")" : "") +
         ReadingAidsText(report.aids) + (report.unwrapDecision.empty() ? "" : "; " + report.unwrapDecision);
}

std::vector<std::string> BuildWarningTexts(const std::string& source, const std::string& output,
                                           const BuildReport& report) {
  std::vector<std::string> warnings;
  if (report.sourceKind == SourceKind::kBinary) {
    warnings.push_back(Quoted(source) +
                       " looks like a picture, an archive or a word processor's "
                       "document, not text: its pages will show its bytes as stray characters");
  } else if (report.sourceKind == SourceKind::kEmpty) {
    warnings.push_back(Quoted(source) + " is empty: the book is one blank page");
  }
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
  std::string named = output == "standard output" ? output : "the output " + Quoted(output);
  return "build refused: " + named + " is the source " + Quoted(source) + " itself";
}

std::string PageErrorText(const PrivateBuild& build) {
  const int status = ExitStatusOf(build);
  const BuildOutcome* outcome = BuildOutcomeOf(status);
  if (outcome == nullptr || outcome->pageWords == nullptr) {
    return "The build failed (step " + std::to_string(status) + ").";
  }
  std::string what = outcome->pageWords;
  if (outcome->reasonFollows) {
    what += (build.setupError ? build.setupError.message() : build.failure.reason) + ".";
    if (what[0] >= 'a' && what[0] <= 'z') what[0] = static_cast<char>(what[0] - 'a' + 'A');
  }
  // A book too large carries EFBIG only to name the fault; no file system said it.
  if (!build.setupError && build.failure.systemError != 0 && status != BookTooLarge) {
    what += std::string(" The browser's file system said: ") + std::strerror(build.failure.systemError) + ".";
  }
  return what;
}

std::string NotABookText(const std::string& subject, const std::string& why) {
  return subject + " is not a book made by quillark: " + why;
}

std::string OutputIsNotABookText(const std::string& output) {
  return "build refused: the output " + Quoted(output) + " exists and is not a book made by quillark";
}

std::string ReplaceNonBookQuestion(const std::string& output) {
  return FileNameOf(output) + " exists and is not a book. Replace it?";
}

DialogMessage DialogMessageForBuild(const PrivateBuild& build, const std::string& source,
                                    const std::string& output) {
  if (build.result == OutputIsSource) return DialogMessageForOutputIsSource(source, output);
  // An empty box is named as such rather than as a file that cannot be
  // opened.
  if (!build.setupError && build.failedPath.empty() && !build.failedPathIsTemporary) {
    if (build.result == SourceOpenFailed && source.empty()) {
      return WithDetails(build.result, {"No text file is named: type its path in the Text file box, choose it "
                                        "with Browse... or drop it on the window."});
    }
    if (build.result != BuildOk && output.empty()) {
      return WithDetails(build.result, {"No ROM file is named: type its path in the ROM file box, or choose it "
                                        "with Browse..."});
    }
  }
  if (build.setupError || build.result != BuildOk) {
    return WithDetails(build.setupError ? SourceOpenFailed : build.result,
                       {BuildFailureText(build, source, output)});
  }
  // What the user must know of the book comes first: text a Ctrl-Z left
  // out, bytes that were no UTF-8.
  std::vector<std::string> lines;
  for (const std::string& warning : BuildWarningTexts(source, output, build.report)) {
    lines.push_back("Warning: " + warning);
  }
  lines.push_back(BuildSummaryText(output, build.report));
  return WithDetails(BuildOk, lines);
}

DialogMessage DialogMessageForOutputIsSource(const std::string& source, const std::string& output) {
  return WithDetails(OutputIsSource, {OutputIsSourceText(source, output) + "; choose another ROM file"});
}
