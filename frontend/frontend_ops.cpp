/*
 * Works out from a path's spelling which format a source has and what its output is called, and
 * words the messages that the dialog and command line show. The path rules rest on two positions,
 * the last dot and the last separator, compared so that a dot in a folder name does not count as
 * an extension's. No function here opens a file or keeps state, so they may be called in any
 * order.
 */
#include "frontend/frontend_ops.h"

#include <cstdio>

namespace {

// Windows takes both as folder separators, so a path typed with '/'
// ("my.books/alice", "./alice") splits as one typed with '\\'.
bool IsFolderSeparator(char c) { return c == '\\' || c == '/'; }

// Positions as signed numbers, -1 for "not found", so that they compare as
// the rules need.
long LastDot(const std::string& path) {
  std::string::size_type dot = path.rfind('.');
  return dot == std::string::npos ? -1 : static_cast<long>(dot);
}

long LastSeparator(const std::string& path) {
  for (long i = static_cast<long>(path.size()) - 1; i >= 0; --i) {
    if (IsFolderSeparator(path[i])) return i;
  }
  return -1;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// The file name's extension from its dot on, in lower case; empty without.
std::string LowerExtension(const std::string& path) {
  long dot = LastDot(path);
  // In "my.books/alice" the dot is at 2 and the separator at 8, so the dot belongs to the folder
  // and there is no extension.
  if (dot < 0 || dot < LastSeparator(path)) return "";
  std::string extension;
  for (std::string::size_type i = dot; i < path.size(); ++i) extension += LowerAscii(path[i]);
  return extension;
}

}  // namespace

bool IsMultibootPath(const std::string& path) { return LowerExtension(path) == ".mb"; }

bool IsHtmlPath(const std::string& path) {
  long dot = LastDot(path);
  if (dot < 0) return false;
  const std::string htm = ".htm";
  // Keeps the loop below inside the path: "a.ht" has 3 characters from its dot on, fewer than the
  // 4 of ".htm".
  if (path.size() - dot < htm.size()) return false;
  for (std::string::size_type i = 0; i < htm.size(); ++i) {
    if (LowerAscii(path[dot + i]) != htm[i]) return false;
  }
  return true;
}

BuildFlags SourceFormatFlags(const std::string& path) {
  const std::string extension = LowerExtension(path);
  if (extension == ".epub") return InputIsEpub;
  if (extension == ".xhtml" || extension == ".xht") return InputIsHtml5;
  return 0;
}

BuildFlags WithSourceFormat(BuildFlags flags, const std::string& path) {
  BuildFlags format = SourceFormatFlags(path);
  // The three format bits exclude each other, so all are cleared before the new one is set; other
  // flags such as UnwrapFirst stay.
  return format == 0 ? flags : (flags & ~(InputIsHtml | InputIsHtml5 | InputIsEpub)) | format;
}

std::string DeriveRomPath(const std::string& path) {
  long dot = LastDot(path);
  // With neither dot nor separator both are -1, so the test fails and the whole path is the stem.
  std::string stem = dot > LastSeparator(path) ? path.substr(0, dot) : path;
  return stem + ".GBA";
}

// Without a separator -1 + 1 gives 0, the whole path; a path that ends in one gives an empty name.
std::string FileNameOf(const std::string& path) { return path.substr(LastSeparator(path) + 1); }

std::string DroppedFolderText(const std::string& path) {
  return "'" + path + "' is a folder, not a file.\n\nDrop the file of a book instead.";
}

// `paths` must not be empty, as front() is read; the wording expects at least two.
std::string IgnoredDropsText(const std::vector<std::string>& paths) {
  std::string text = std::to_string(paths.size()) + " files were dropped; only the first is used:\n\n'" +
                     paths.front() + "'\n\nThe other " + std::to_string(paths.size() - 1) +
                     (paths.size() == 2 ? " is" : " are") + " ignored:";
  for (std::size_t i = 1; i < paths.size(); ++i) {
    // Seven paths have all six ignored ones named, as a line for the last would save nothing;
    // eight name five, then "... and 2 more".
    if (i == 6 && paths.size() > 7) {
      text += "\n... and " + std::to_string(paths.size() - 6) + " more";
      break;
    }
    text += "\n'" + paths[i] + "'";
  }
  return text;
}

BuildFlags MakeBuildFlags(bool inputIsHtml, bool unwrapFirst) {
  BuildFlags flags = EncodingAuto;
  if (inputIsHtml) flags |= InputIsHtml;
  if (unwrapFirst) flags |= UnwrapFirst;
  return flags;
}

std::string FormatFileDialogError(std::uint32_t code) {
  char text[32];
  std::snprintf(text, sizeof text, "Error, [%08X]", static_cast<unsigned>(code));
  return text;
}

BuildMessage MessageForBuildResult(BuildResult result) {
  if (result == BuildOk) return {"Successfully created GBA e-Book ROM.", "Success"};
  return {"Unable to open files.", "Error!"};
}
