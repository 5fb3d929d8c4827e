// The front end's decisions as plain operations on strings and numbers,
// apart from any window code: the Windows dialog and the command line share
// them. Paths are 8-bit strings in the system's code page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "builder/build_flags.h"

// The HTML guess for a chosen source: true when the last dot of the whole
// path starts ".htm", ignoring the case of ASCII letters (.htm, .html, .HTM).
bool IsHtmlPath(const std::string& path);

// What a source's file extension alone asks for, whatever the HTML choice:
// InputIsEpub for ".epub", InputIsHtml5 for ".xhtml" and ".xht", else 0
// (the case of ASCII letters ignored).
BuildFlags SourceFormatFlags(const std::string& path);

// Whether an output is named for a multiboot transfer, as such images are:
// its extension is ".mb" (in any case).
bool IsMultibootPath(const std::string& path);

// `flags` (from the check boxes or options) with the source's own format:
// an EPUB or XHTML source replaces the HTML choice.
BuildFlags WithSourceFormat(BuildFlags flags, const std::string& path);

// The proposed output for a source: the path up to the dot of its file
// name's extension, then ".GBA"; a path whose file name has no dot keeps all
// of it. Both the backslash and the slash separate folders.
std::string DeriveRomPath(const std::string& path);

// The last part of `path`, after its last folder separator ('\\' or '/').
std::string FileNameOf(const std::string& path);

// The dialog's refusal of a folder dropped on it (or given on its command
// line): a folder is no book, nor a ROM file.
std::string DroppedFolderText(const std::string& path);

// What the dialog says when several files were dropped at once: the first
// is used, the others named ignored.
std::string IgnoredDropsText(const std::vector<std::string>& paths);

// The flags of the two choices every build starts from (the dialog's two
// check boxes): 4 for HTML, plus 2 for unwrapping, with the source's
// encoding detected (EncodingAuto).
BuildFlags MakeBuildFlags(bool inputIsHtml, bool unwrapFirst);

// The message for a failed file dialog: "Error, [%08X]" with its code.
std::string FormatFileDialogError(std::uint32_t code);

// The message box that reports a build's result.
struct BuildMessage {
  const char* text;
  const char* caption;
};

// Success for result 0, one failure message for every other result.
BuildMessage MessageForBuildResult(BuildResult result);
