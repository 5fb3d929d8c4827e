// Fuzz target: UnwrapText, checked against the unwrapper's rules.
#include <cstddef>
#include <cstdint>

#include "builder/text/unwrap_text.h"
#include "fuzz/properties.h"
#include "fuzz/stage_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // A nonzero result from UnwrapText aborts inside RunStageInMemory, before any output is
  // compared. After that, an empty fault means that the rules held for this input.
  std::string output = RunStageInMemory([](ByteInput& in, std::FILE* out) { return UnwrapText(in, out); }, input);
  std::string fault = UnwrappedTextFault(input, output);
  if (!fault.empty()) ReportFault("UnwrapText", fault, size);
  return 0;
}
