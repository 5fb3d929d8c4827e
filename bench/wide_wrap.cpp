// The wide wrapper (WrapWideText) on Japanese-like text in the two-byte
// form: 1 MB and 10 MB, with the peak memory after each, which stays flat.
#include <cstdio>
#include <random>
#include <string>

#include "bench/bench_support.h"
#include "builder/charset/char_width_table.h"
#include "builder/text/wide_text.h"
#include "builder/text/wrap_wide_text.h"

namespace {

// One paragraph of 40 to 400 characters: Han and kana from a pool of
// 3,000, a comma or full stop every few characters, a quotation now and
// then and an ASCII word or number once in a while, as a novel has them.
std::u32string Paragraph(std::mt19937& random) {
  std::u32string text;
  const int length = 40 + static_cast<int>(random() % 360);
  for (int i = 0; i < length; ++i) {
    const unsigned pick = random() % 100;
    if (pick < 6) text += pick < 3 ? U'、' : U'。';
    else if (pick < 7) text += U"「";
    else if (pick < 8) text += U"」";
    else if (pick < 9) text += U" GBA 2026 ";
    else if (pick < 40) text += static_cast<char32_t>(0x3041 + random() % 83);  // hiragana
    else text += static_cast<char32_t>(0x4E00 + random() % 3000);
  }
  return text + U"\n\n";
}

// Every character Paragraph may write.
CharacterCounts Pool() {
  CharacterCounts counts;
  for (char32_t c : std::u32string(U"、。「」")) counts.Add(c);
  for (char32_t c = 0x3041; c < 0x3041 + 83; ++c) counts.Add(c);
  for (char32_t c = 0x4E00; c < 0x4E00 + 3000; ++c) counts.Add(c);
  return counts;
}

}  // namespace

int main() {
  const WideCharset charset(Pool(), [](char32_t) { return 12; });
  for (long long megabytes : {1, 10}) {
    // The book is written a paragraph at a time, so that only the wrapper
    // counts in the peak memory.
    std::mt19937 random(28);
    std::FILE* in = std::tmpfile();
    long long size = 0;
    while (size < megabytes * 1000000) {
      std::string bytes;
      for (char32_t c : Paragraph(random)) {
        const ConsoleBytes mapped = charset.Map(c);
        bytes.append(reinterpret_cast<const char*>(mapped.bytes), mapped.length);
      }
      std::fwrite(bytes.data(), 1, bytes.size(), in);
      size += static_cast<long long>(bytes.size());
    }
    std::FILE* out = std::tmpfile();
    const double seconds = BestOf(
        [&] {
          std::rewind(in);
          std::rewind(out);
        },
        [&] {
          ByteInput input = ByteInput::Binary(in);
          WrappedText figures;
          WrapWideText(input, out, 240, figures, CharWidthTable, charset);
        });
    char what[64];
    std::snprintf(what, sizeof what, "WrapWideText, %lld MB of Japanese", megabytes);
    ReportThroughput(what, size, seconds);
    std::printf("  peak memory %ld KiB\n", PeakResidentKiB());
    std::fclose(in);
    std::fclose(out);
  }
  return 0;
}
