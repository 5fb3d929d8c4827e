#include "builder/text/wrap_wide_text.h"

#include <string>

namespace {

// One character of the line being built: its bytes in the text, its
// width, and what breaking needs to know of it.
struct LineCharacter {
  unsigned char bytes[2];
  unsigned char length;
  bool cjk;  // WideBreakOf is not Other
  WideBreak joins;
  bool breakAfter;  // a space, tab or hyphen
  int width;
};

class WideWrapper {
 public:
  WideWrapper(std::FILE* output, int limit, WrappedText& figures, const std::array<int, 256>& asciiWidths,
              const WideCharset& charset)
      : output_(output), limit_(limit), figures_(figures), asciiWidths_(asciiWidths), charset_(charset) {}

  void Byte(unsigned char byte) {
    if (lead_ != 0) {
      const unsigned char lead = lead_;
      lead_ = 0;
      if (byte >= 0x80) return Glyph(WideGlyphNumber(lead, byte), lead, byte);
      // A lead byte without its trail: left out, the byte is read anew.
    }
    if (byte == '\n' && afterCr_) {
      afterCr_ = false;
      return;
    }
    afterCr_ = byte == '\r';
    if (byte == '\r' || byte == '\n') return EndLine(line_.size());
    if (byte == '\0') return;
    if (IsWideLead(byte)) {
      lead_ = byte;
      return;
    }
    const WideBreak joins = WideBreakOf(byte);
    Add({{byte, 0}, 1, false, joins, byte == ' ' || byte == '\t' || byte == '-', asciiWidths_[byte]});
  }

  void Finish() {
    EndLine(line_.size());
    Flush();
  }

 private:
  void Glyph(int number, unsigned char lead, unsigned char trail) {
    if (number >= static_cast<int>(charset_.glyphs().size())) return;
    const WideBreak joins = WideBreakOf(charset_.glyphs()[number]);
    Add({{lead, trail}, 2, joins != WideBreak::Other, joins, false, charset_.widths()[number]});
  }

  static bool BreakBetween(const LineCharacter& a, const LineCharacter& b) {
    if (a.breakAfter) return true;
    return (a.cjk || b.cjk) && b.joins != WideBreak::Closing && a.joins != WideBreak::Opening;
  }

  void Add(const LineCharacter& c) {
    while (!line_.empty() && width_ + c.width > limit_) Cut(c);
    line_.push_back(c);
    width_ += c.width;
  }

  // `next` does not fit: ends the line at its last break opportunity, or
  // in front of `next` when it has none; the rest starts the next line.
  void Cut(const LineCharacter& next) {
    std::size_t at = line_.size();
    while (at > 0 && !BreakBetween(line_[at - 1], at < line_.size() ? line_[at] : next)) --at;
    if (at == 0) at = line_.size();
    EndLine(at);
  }

  // Writes the first `count` characters of the line and a CR; the others
  // start the next line.
  void EndLine(std::size_t count) {
    const long long start = figures_.bytes + static_cast<long long>(pending_.size());
    const std::size_t before = pending_.size();
    for (std::size_t i = 0; i < count; ++i) {
      pending_.append(reinterpret_cast<const char*>(line_[i].bytes), line_[i].length);
    }
    CountWrappedLine(figures_, start, static_cast<int>(pending_.size() - before),
                     count > 0 && line_[0].bytes[0] == '~' && line_[0].length == 1);
    pending_ += '\r';
    line_.erase(line_.begin(), line_.begin() + static_cast<std::ptrdiff_t>(count));
    width_ = 0;
    for (const LineCharacter& c : line_) width_ += c.width;
    if (pending_.size() >= kPendingSize) Flush();
  }

  void Flush() {
    WriteBytes(reinterpret_cast<const unsigned char*>(pending_.data()), pending_.size(), output_);
    figures_.bytes += static_cast<long long>(pending_.size());
    pending_.clear();
  }

  static constexpr std::size_t kPendingSize = 16 * 1024;

  std::FILE* output_;
  int limit_;
  WrappedText& figures_;
  const std::array<int, 256>& asciiWidths_;
  const WideCharset& charset_;
  std::vector<LineCharacter> line_;
  int width_ = 0;
  unsigned char lead_ = 0;  // a lead byte waiting for its trail byte
  bool afterCr_ = false;
  std::string pending_;  // finished lines not yet handed to the stream
};

}  // namespace

int WrapWideText(ByteInput& input, std::FILE* output, int limit, WrappedText& figures,
                 const std::array<int, 256>& asciiWidths, const WideCharset& charset) {
  if (input.file() == nullptr || output == nullptr) return -1;
  if (limit < 1 || limit > kMaxLineLimit) return -1;
  for (int c = 1; c < 0x80; ++c) {
    if (c != '\n' && c != '\r' && asciiWidths[c] < 2) return -1;
  }
  WideWrapper wrapper(output, limit, figures, asciiWidths, charset);
  for (ByteBlock block = input.NextBlock(); !block.empty(); block = input.NextBlock()) {
    for (const unsigned char* at = block.begin(); at != block.end(); ++at) wrapper.Byte(*at);
  }
  wrapper.Finish();
  return 0;
}
