// What must hold for the output of each text stage, whatever its input.
// Each check returns an empty string when everything holds, else a short
// description of the first thing that does not.
#pragma once

#include <string>
#include <string_view>

// WrapText's output for `input` at `limit`: it ends with CR and holds no LF
// and no NUL; it is the input with NULs left out, each line end (CR, LF or
// CR LF) turned into one CR, and further CRs put in at cuts, each right
// after a byte and only where the cut line and the next one together reach
// the limit; and a line that is `limit` pixels or wider was never cut at a
// break: it holds no space, tab or hyphen before its last byte, and that
// last byte is the one that reached the limit (a forced cut, or a carried
// remainder written alone).
std::string WrappedTextFault(std::string_view input, std::string_view output, int limit);

// UnwrapText's output: no CR; each run of line ends in front of another
// byte became one space (one line end) or LF LF (two or more), a run at the
// end was dropped, and every other byte passed unchanged.
std::string UnwrappedTextFault(std::string_view input, std::string_view output);

// HtmlToText's output: it holds one LF for each BR or P tag that the input
// closes, and no other; without markup ('<' or '&') it is the input with
// each TAB, LF, CR and space as one space and the last one dropped.
std::string HtmlTextFault(std::string_view input, std::string_view output);

// Text-mode reading of a source: CR LF as LF, nothing from 0x1A on.
std::string TextModeBytes(std::string_view source);

// Prints what went wrong with the input's size and stops the process, so
// that the fuzzer keeps the input as a crash.
[[noreturn]] void ReportFault(const char* target, const std::string& fault, std::size_t inputSize);
