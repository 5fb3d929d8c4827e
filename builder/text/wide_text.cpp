/*
 * Classifies a character for line breaking: ASCII by two short lists, the rest by the closing and
 * opening tables, then by width.
 */
#include "builder/text/wide_text.h"

#include <string_view>

namespace {

constexpr std::u32string_view kClosing =
    U"、。，．：；！？」』）】〉》〕］｝〗〙〟’”・ー々ゝゞヽヾ"
    U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ"
    U"｡｣､ｧｨｩｪｫｬｭｮｯｰ";
constexpr std::u32string_view kOpening = U"「『（【〈《〔［｛〖〘〝‘“｢";

}  // namespace

WideBreak WideBreakOf(char32_t c) {
  if (c < 0x80) {
    if (std::u32string_view(U")]},.!?:;").find(c) != std::u32string_view::npos) return WideBreak::Closing;
    if (std::u32string_view(U"([{").find(c) != std::u32string_view::npos) return WideBreak::Opening;
    return WideBreak::Other;
  }
  // The tables must come before the range test: ｰ (U+FF70) lies within 0xFF61 to 0xFFDC and would
  // otherwise be Ideographic, free to start a line.
  if (kClosing.find(c) != std::u32string_view::npos) return WideBreak::Closing;
  if (kOpening.find(c) != std::u32string_view::npos) return WideBreak::Opening;
  if (IsWideCharacter(c) || (c >= 0xFF61 && c <= 0xFFDC)) return WideBreak::Ideographic;
  return WideBreak::Other;
}
