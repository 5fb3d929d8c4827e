#include "builder/decode_text.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

#include "builder/book_font.h"
#include "builder/charset/console_charset.h"
#include "builder/charset/scripts.h"
#include "builder/charset/text_decoder.h"

namespace {

constexpr unsigned char kCtrlZ = 0x1A;

// Writes characters in the console's set under the text-mode rule for CR LF
// (a CR is held until the next character shows whether an LF follows).
// With `Map` false, the characters are bytes already in the console's set.
// A U+001A ends the text: it and what follows are counted, not written.
template <bool Map>
class ConsoleWriter {
 public:
  ConsoleWriter(std::FILE* output, const BookCharset& charset) : output_(output), charset_(charset) {}

  void operator()(char32_t c) {
    if (ended_) return;
    if (heldCr_) {
      heldCr_ = false;
      if (c != '\n') Put('\r');
    }
    if (c == '\r') {
      heldCr_ = true;
    } else if (c == kCtrlZ) {
      if (heldCr_) Put('\r');
      ended_ = true;
    } else {
      Put(c);
    }
    if (!ended_) {
      unitsBefore_ += c > 0xFFFF ? 2 : 1;
      ++characters_;
    }
  }

  // A run of bytes below 0x80 other than CR, while no CR is held: written
  // as they are.
  void PutAscii(const unsigned char* begin, const unsigned char* end) {
    WriteBytes(begin, end - begin, output_);
    unitsBefore_ += end - begin;
    characters_ += end - begin;
  }

  bool holdsCr() const { return heldCr_; }

  void Finish() {
    if (heldCr_ && !ended_) Put('\r');
    heldCr_ = false;
  }

  bool ended() const { return ended_; }
  long long withoutGlyph() const { return withoutGlyph_; }
  const ScriptCounts& missing() const { return missing_; }
  long long characters() const { return characters_; }
  // UTF-16 code units of the characters before a U+001A.
  long long unitsBefore() const { return unitsBefore_; }

 private:
  void Put(char32_t c) {
    if (!Map || c < 0x80) {
      WriteByte(static_cast<int>(c), output_);
      return;
    }
    ConsoleBytes bytes = charset_.Map(c);
    if (bytes.noGlyph) {
      ++withoutGlyph_;
      ++missing_[static_cast<int>(ScriptOf(c))];
    }
    WriteBytes(bytes.bytes, bytes.length, output_);
  }

  std::FILE* output_;
  const BookCharset& charset_;
  ScriptCounts missing_{};
  long long characters_ = 0;
  bool heldCr_ = false;
  bool ended_ = false;
  long long withoutGlyph_ = 0;
  long long unitsBefore_ = 0;
};

TextEncoding DecoderEncoding(BuildFlags encoding) {
  switch (encoding) {
    case EncodingUtf16Le:
      return TextEncoding::Utf16Le;
    case EncodingUtf16Be:
      return TextEncoding::Utf16Be;
    case EncodingLatin1:
      return TextEncoding::Latin1;
    default:
      return TextEncoding::Utf8;
  }
}

// The bytes a block of the source holds of its text: up to a 0x1A, which in
// every encoding but UTF-16 is that byte itself.
const unsigned char* TextEnd(const unsigned char* begin, const unsigned char* end) {
  const void* ctrlZ = std::memchr(begin, kCtrlZ, end - begin);
  return ctrlZ != nullptr ? static_cast<const unsigned char*>(ctrlZ) : end;
}

// The end of the run from `p` of bytes below 0x80 (other than CR, with
// `StopAtCr`), which every byte encoding but UTF-16 takes as they are.
// Such runs are most of a book, so they are scanned eight bytes at a time.
template <bool StopAtCr>
const unsigned char* AsciiEnd(const unsigned char* p, const unsigned char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHighBits = kOnes * 0x80;
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    std::uint64_t stop = word;
    if (StopAtCr) {
      const std::uint64_t crZero = word ^ (kOnes * '\r');  // a zero byte where a CR is
      stop |= (crZero - kOnes) & ~crZero;
    }
    if ((stop & kHighBits) != 0) break;
  }
  while (p != end && *p < 0x80 && !(StopAtCr && *p == '\r')) ++p;
  return p;
}

// Writes a run of Windows-1252 (or UTF-8, Latin-1) bytes through `writer`
// (with `decoder` when mapping), runs of plain ASCII in one piece.
template <bool Map>
void PutBytes(const unsigned char* p, const unsigned char* end, TextDecoder& decoder,
              ConsoleWriter<Map>& writer) {
  while (p != end) {
    if (decoder.idle() && !writer.holdsCr()) {
      const unsigned char* ascii = Map ? AsciiEnd<true>(p, end) : p;
      if (!Map) {
        const void* cr = std::memchr(p, '\r', end - p);
        ascii = cr != nullptr ? static_cast<const unsigned char*>(cr) : end;
      }
      writer.PutAscii(p, ascii);
      p = ascii;
      if (p == end) break;
    }
    const unsigned char* run = p + 1;
    while (run != end && *run >= 0x80) ++run;
    if constexpr (Map) {
      decoder.Decode(p, run - p, writer);
    } else {
      for (; p != run; ++p) writer(*p);
    }
    p = run;
  }
}

// What `auto` makes of the source: reads it (the whole text, or until the
// answer is plain) and returns the encoding. `held` receives the bytes read
// when the stream cannot be read again; otherwise the input is restarted.
BuildFlags Detect(ByteInput& input, std::vector<unsigned char>& held, CharacterCounts& counts,
                  bool& counted) {
  std::FILE* file = input.file();
  long start = std::ftell(file);
  bool seekable = start >= 0 && std::fseek(file, start, SEEK_SET) == 0;

  TextDecoder utf8(TextEncoding::Utf8);
  bool nonAscii = false;
  auto note = [&nonAscii, &counts](char32_t c) {
    if (c >= 0x80) {
      nonAscii = true;
      counts.Add(c);
    }
  };
  counted = true;
  BuildFlags verdict = -1;
  bool first = true;
  bool textEnded = false;
  for (ByteBlock block = input.NextBlock(); !block.empty(); block = input.NextBlock()) {
    if (!seekable) held.insert(held.end(), block.begin(), block.end());
    std::size_t size = block.end() - block.begin();
    const unsigned char* b = block.begin();
    if (first) {
      // A block is full unless the stream ends within it, so the first one
      // holds a whole BOM if there is one.
      first = false;
      if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) verdict = EncodingUtf8;
      if (size >= 2 && b[0] == 0xFF && b[1] == 0xFE) verdict = EncodingUtf16Le;
      if (size >= 2 && b[0] == 0xFE && b[1] == 0xFF) verdict = EncodingUtf16Be;
      if (verdict != -1) {
        counted = false;  // a byte order mark decides before anything is counted
        break;
      }
    }
    const unsigned char* end = TextEnd(b, block.end());
    for (const unsigned char* p = b; p != end;) {
      if (utf8.idle()) p = AsciiEnd<false>(p, end);
      const unsigned char* run = p;
      while (run != end && *run >= 0x80) ++run;
      if (run == p && p != end) ++run;  // an ASCII byte that ends a held sequence
      utf8.Decode(p, run - p, note);
      p = run;
    }
    if (utf8.malformed() != 0) {
      verdict = EncodingAsIs;
      break;
    }
    if (end != block.end()) {
      textEnded = true;
      break;
    }
    if (!seekable && held.size() >= static_cast<std::size_t>(kDecodeLookAhead)) break;
  }
  if (verdict == -1) {
    // At the text's end a sequence left open is malformed; after the
    // look-ahead it may still be completed.
    bool atEnd = textEnded || seekable || held.size() < static_cast<std::size_t>(kDecodeLookAhead);
    if (atEnd) utf8.Finish(note);
    verdict = nonAscii && utf8.malformed() == 0 ? EncodingUtf8 : EncodingAsIs;
  }
  if (seekable && !input.Restart(start)) held.clear();
  return verdict;
}

// Decodes the blocks `held`, then the rest of `input`, into `writer`.
template <bool Map>
void Decode(ByteInput& input, const std::vector<unsigned char>& held, BuildFlags encoding,
            ConsoleWriter<Map>& writer, DecodeReport& report) {
  bool utf16 = encoding == EncodingUtf16Le || encoding == EncodingUtf16Be;
  TextDecoder decoder(DecoderEncoding(encoding));
  long long total = 0;   // source bytes
  long long before = -1;  // source bytes before the 0x1A that ended the text, if any
  auto run = [&](const unsigned char* begin, const unsigned char* end) {
    total += end - begin;
    if (writer.ended()) return;
    if (!utf16) {
      const unsigned char* textEnd = TextEnd(begin, end);
      if (textEnd != end) before = total - (end - textEnd);
      end = textEnd;
    }
    if (utf16) {
      decoder.Decode(begin, end - begin, writer);
    } else {
      PutBytes(begin, end, decoder, writer);
    }
    if (!utf16 && before >= 0) {
      decoder.Finish(writer);  // a sequence the 0x1A broke off
      writer(kCtrlZ);
    }
  };
  if (!held.empty()) run(held.data(), held.data() + held.size());
  for (ByteBlock block = input.NextBlock(); !block.empty(); block = input.NextBlock()) {
    run(block.begin(), block.end());
  }
  if (!writer.ended()) decoder.Finish(writer);
  writer.Finish();
  if (writer.ended()) {
    if (utf16) before = 2 * writer.unitsBefore();
    report.bytesAfterCtrlZ = total - before - (utf16 ? 2 : 1);
    input.NoteBytesAfterCtrlZ(report.bytesAfterCtrlZ);
  }
  report.charactersWithoutGlyph = writer.withoutGlyph();
  report.missing = writer.missing();
  report.characters = writer.characters();
}

// Counts the characters of a stream that can be read again, in `encoding`,
// up to a 0x1A, and restarts it; false for one that cannot.
bool Count(ByteInput& input, BuildFlags encoding, CharacterCounts& counts) {
  std::FILE* file = input.file();
  long start = std::ftell(file);
  if (start < 0 || std::fseek(file, start, SEEK_SET) != 0) return false;
  const bool utf16 = encoding == EncodingUtf16Le || encoding == EncodingUtf16Be;
  TextDecoder decoder(DecoderEncoding(encoding));
  auto note = [&counts](char32_t c) {
    if (c >= 0x80) counts.Add(c);
  };
  for (ByteBlock block = input.NextBlock(); !block.empty(); block = input.NextBlock()) {
    const unsigned char* end = utf16 ? block.end() : TextEnd(block.begin(), block.end());
    decoder.Decode(block.begin(), end - block.begin(), note);
    if (end != block.end()) break;
  }
  return input.Restart(start);
}

}  // namespace

int DecodeText(ByteInput& input, std::FILE* output, BuildFlags encoding, DecodeReport& report) {
  return DecodeText(input, output, encoding, report, false);
}

int DecodeText(ByteInput& input, std::FILE* output, BuildFlags encoding, DecodeReport& report,
               bool chooseCharset) {
  if (input.file() == nullptr || output == nullptr) return -1;
  input.ReadAsBinary();
  std::vector<unsigned char> held;
  encoding &= EncodingMask;
  CharacterCounts counts;
  bool counted = false;
  if (encoding == EncodingAuto) encoding = Detect(input, held, counts, counted);
  if (encoding == EncodingWindows1252) encoding = EncodingAsIs;
  report.encoding = encoding;
  if (chooseCharset && encoding != EncodingAsIs) {
    if (!counted) counted = Count(input, encoding, counts);
    if (counted) report.charset = ChooseBookCharset(counts);
  }
  if (encoding == EncodingAsIs) {
    ConsoleWriter<false> writer(output, report.charset);
    Decode(input, held, encoding, writer, report);
  } else {
    ConsoleWriter<true> writer(output, report.charset);
    Decode(input, held, encoding, writer, report);
  }
  return 0;
}

namespace {

struct EncodingNameEntry {
  const char* name;
  BuildFlags encoding;
};

constexpr EncodingNameEntry kEncodingNames[] = {
    {"auto", EncodingAuto},
    {"utf-8", EncodingUtf8},         {"utf8", EncodingUtf8},
    {"utf-16le", EncodingUtf16Le},   {"utf16le", EncodingUtf16Le},
    {"utf-16be", EncodingUtf16Be},   {"utf16be", EncodingUtf16Be},
    {"windows-1252", EncodingWindows1252}, {"cp1252", EncodingWindows1252},
    {"latin-1", EncodingLatin1},     {"latin1", EncodingLatin1},
    {"iso-8859-1", EncodingLatin1},
};

bool SameName(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) != *b) return false;
  }
  return *a == *b;
}

}  // namespace

BuildFlags EncodingFromName(const char* name) {
  for (const EncodingNameEntry& entry : kEncodingNames) {
    if (SameName(name, entry.name)) return entry.encoding;
  }
  return -1;
}

const char* EncodingName(BuildFlags encoding) {
  if ((encoding & EncodingMask) == EncodingAsIs) return "bytes as they are";
  for (const EncodingNameEntry& entry : kEncodingNames) {
    if (entry.encoding == (encoding & EncodingMask)) return entry.name;
  }
  return "unknown";
}
