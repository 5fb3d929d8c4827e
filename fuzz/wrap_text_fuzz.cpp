// Fuzz target: WrapText at the screen's limit and at a limit the input's
// size picks, checked against the line rules of the wrapper.
#include <cstddef>
#include <cstdint>

#include "builder/text/wrap_text.h"
#include "fuzz/properties.h"
#include "fuzz/stage_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  for (int limit : {kScreenLineLimit, 1 + static_cast<int>(size % kMaxLineLimit)}) {
    std::string output =
        RunStageInMemory([limit](ByteInput& in, std::FILE* out) { return WrapText(in, out, limit); }, input);
    std::string fault = WrappedTextFault(input, output, limit);
    if (!fault.empty()) ReportFault("WrapText", fault + " (limit " + std::to_string(limit) + ")", size);
  }
  return 0;
}
