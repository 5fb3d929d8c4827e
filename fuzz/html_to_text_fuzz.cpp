// Fuzz target: HtmlToText; its line feeds are counted against the BR and P
// tags that a model of its tag reading finds.
#include <cstddef>
#include <cstdint>

#include "builder/html/html_to_text.h"
#include "fuzz/properties.h"
#include "fuzz/stage_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string output = RunStageInMemory([](ByteInput& in, std::FILE* out) { return HtmlToText(in, out); }, input);
  std::string fault = HtmlTextFault(input, output);
  if (!fault.empty()) ReportFault("HtmlToText", fault, size);
  return 0;
}
