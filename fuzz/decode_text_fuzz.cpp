// Fuzz target: DecodeText. The first byte picks the encoding, the rest is
// the source.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "builder/decode/decode_text.h"
#include "fuzz/properties.h"
#include "fuzz/stage_io.h"

namespace {

constexpr BuildFlags kEncodings[] = {EncodingAsIs,    EncodingAuto,        EncodingUtf8,  EncodingUtf16Le,
                                     EncodingUtf16Be, EncodingWindows1252, EncodingLatin1};

std::string Decode(std::string_view source, BuildFlags encoding, DecodeReport& report) {
  return RunStageInMemory([&](ByteInput& in, std::FILE* out) { return DecodeText(in, out, encoding, report); },
                          source);
}

// The most console bytes one source byte can become: a three-byte UTF-8
// character becomes at most six, a UTF-16 unit of two at most six.
std::size_t MostBytesPerByte(BuildFlags encoding) {
  if (encoding == EncodingUtf8) return 2;
  if (encoding == EncodingUtf16Le || encoding == EncodingUtf16Be) return 3;
  return 1;
}

std::string Fault(std::string_view source, BuildFlags asked, const std::string& text, const DecodeReport& report) {
  BuildFlags used = report.encoding;
  if (text.size() > MostBytesPerByte(used) * source.size()) return "more bytes than the bound";
  if (text.find('\x1A') != std::string::npos) return "a 0x1A after the text's end";
  if (used == EncodingAsIs) {
    return text == TextModeBytes(source) ? "" : "bytes as they are, not their text-mode reading";
  }
  // Bytes no character becomes: the five unassigned in Windows-1252, the
  // soft hyphen, which is dropped.
  if (text.find_first_of("\x81\x8D\x8F\x90\x9D\xAD") != std::string::npos) {
    return "a byte no character maps to";
  }
  if (std::count(text.begin(), text.end(), '?') < report.charactersWithoutGlyph) {
    return "more characters without a glyph than '?'s";
  }
  if (asked == EncodingAuto) {
    DecodeReport again;
    if (Decode(source, used, again) != text) return "auto's text differs from its verdict's";
  }
  return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  BuildFlags encoding = kEncodings[data[0] % (sizeof kEncodings / sizeof kEncodings[0])];
  std::string_view source(reinterpret_cast<const char*>(data) + 1, size - 1);
  DecodeReport report;
  std::string text = Decode(source, encoding, report);
  std::string fault = Fault(source, encoding, text, report);
  if (!fault.empty()) ReportFault("DecodeText", fault, size);
  return 0;
}
