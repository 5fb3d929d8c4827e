#include "builder/decode/decode_text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "builder/charset/book_font.h"
#include "builder/charset/console_charset.h"
#include "builder/charset/scripts.h"
#include "builder/charset/text_decoder.h"
#include "builder/charset/wide_charset.h"

namespace {

constexpr unsigned char kCtrlZ = 0x1A;

// Copies the run from `p` of bytes below 0x80 other than CR to `out`, eight
// bytes at a time (`out` has room for eight more than the run), and
// returns its end; `out` moves past the copy.
const unsigned char* CopyAscii(const unsigned char* p, const unsigned char* end, unsigned char*& out) {
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHighBits = kOnes * 0x80;
  for (; end - p >= 8; p += 8, out += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    std::memcpy(out, &word, sizeof word);
    const std::uint64_t crZero = word ^ (kOnes * '\r');  // a zero byte where a CR is
    // The lowest flagged byte is the first stop: a borrow runs only upward.
    const std::uint64_t stop = (word | ((crZero - kOnes) & ~crZero)) & kHighBits;
    if (stop != 0) {
      const int ascii = __builtin_ctzll(stop) / 8;  // the words are little-endian
      out += ascii;
      return p + ascii;
    }
  }
  while (p != end && *p < 0x80 && *p != '\r') *out++ = *p++;
  return p;
}

// Writes characters in the console's set at a position in memory (with
// room for kMaxConsoleBytes bytes a character) under the text-mode rule for
// CR LF (a CR is held until the next character shows whether an LF
// follows). Without `map`, the characters are bytes already in the
// console's set. A U+001A ends the text: it and what follows are counted,
// not written.
class ConsoleWriter {
 public:
  void Map(bool map) { map_ = map; }
  void WriteAt(unsigned char* at) { put_ = at; }
  unsigned char* position() const { return put_; }
  // Characters beyond ASCII go into `charset`, which outlives the writer.
  void Use(const BookCharset& charset) {
    charset_ = &charset;
    for (Known& known : known_) known = Known{};
  }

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

  // While no CR is held: the bytes [begin, end), none a CR, written as
  // they are (they are the console's already).
  void PutBytes(const unsigned char* begin, const unsigned char* end) {
    std::memcpy(put_, begin, end - begin);
    put_ += end - begin;
    unitsBefore_ += end - begin;
    characters_ += end - begin;
  }

  // While no CR is held: the run from `begin` of bytes below 0x80, written
  // as they are, each CR LF within it as its LF (the line ends of most
  // books: a character each through operator() would cost a call per
  // line); returns its end, where a CR may be left for the next block.
  const unsigned char* PutAscii(const unsigned char* begin, const unsigned char* end) {
    unsigned char* start = put_;
    const unsigned char* ascii = CopyAscii(begin, end, put_);
    long long pairs = 0;
    while (end - ascii >= 2 && ascii[0] == '\r' && ascii[1] == '\n') {
      *put_++ = '\n';
      ++pairs;
      ascii = CopyAscii(ascii + 2, end, put_);
    }
    // A pair is two characters, written as one byte.
    unitsBefore_ += put_ - start + pairs;
    characters_ += put_ - start + pairs;
    return ascii;
  }

  bool holdsCr() const { return heldCr_; }

  // The two-byte UTF-8 sequences from `p` (most letters of the Greek and
  // Cyrillic scripts, and of Latin beyond ASCII) whose characters a set of
  // the book's own holds, written straight to their codes; returns where
  // the first other byte is. No CR may be held.
  const unsigned char* PutTwoByteLetters(const unsigned char* p, const unsigned char* end) {
    if (charset_ == nullptr || charset_->isWindows1252()) return p;
    unsigned char* start = put_;
    while (end - p >= 2 && p[0] >= 0xC2 && p[0] <= 0xDF && (p[1] & 0xC0) == 0x80) {
      const unsigned char code = charset_->CodeOf(char32_t{p[0] & 0x1Fu} << 6 | (p[1] & 0x3Fu));
      if (code == 0) break;
      *put_++ = code;
      p += 2;
    }
    unitsBefore_ += put_ - start;
    characters_ += put_ - start;
    return p;
  }

  void Finish() {
    if (heldCr_ && !ended_) Put('\r');
    heldCr_ = false;
  }

  bool ended() const { return ended_; }
  long long withoutGlyph() const { return withoutGlyph_; }
  const ScriptCounts& missing() const { return missing_; }
  // Characters before a U+001A, line ends included; the bytes of a block
  // that passes as it is are added by the caller.
  long long characters() const { return characters_; }
  void AddCharacters(long long count) { characters_ += count; }
  // UTF-16 code units of the characters before a U+001A.
  long long unitsBefore() const { return unitsBefore_; }

 private:
  // The console bytes of the characters met lately: a book uses few
  // characters beyond ASCII, over and over.
  struct Known {
    char32_t codePoint = 0;  // 0: none yet (ASCII is never looked up)
    ConsoleBytes bytes;
  };

  void Put(char32_t c) {
    if (!map_ || c < 0x80) {
      *put_++ = static_cast<unsigned char>(c);
      return;
    }
    Known& known = known_[c & (kKnown - 1)];
    if (known.codePoint != c) known = {c, charset_ != nullptr ? charset_->Map(c) : ToConsoleBytes(c)};
    if (known.bytes.noGlyph) {
      ++withoutGlyph_;
      ++missing_[static_cast<int>(ScriptOf(c))];
    }
    std::memcpy(put_, known.bytes.bytes, kMaxConsoleBytes);
    put_ += known.bytes.length;
  }

  static constexpr std::size_t kKnown = 256;

  unsigned char* put_ = nullptr;
  const BookCharset* charset_ = nullptr;  // null: Windows-1252
  ScriptCounts missing_{};
  long long characters_ = 0;
  bool map_ = false;
  bool heldCr_ = false;
  bool ended_ = false;
  long long withoutGlyph_ = 0;
  long long unitsBefore_ = 0;
  Known known_[kKnown];
};

// Decodes the valid two- and three-byte UTF-8 sequences at the start of
// the run [p, end) of bytes above 0x7F, as TextDecoder would, and returns
// where the first byte that does not start one lies: the rest is the
// decoder's (four-byte sequences, malformed bytes, a sequence the run cuts
// off). Most characters beyond ASCII in a book are of these two kinds.
template <typename Emit>
const unsigned char* DecodeCommonUtf8(const unsigned char* p, const unsigned char* end, Emit& emit) {
  while (p != end) {
    const unsigned char b = *p;
    if (b >= 0xC2 && b <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
      emit(static_cast<char32_t>(((b & 0x1F) << 6) | (p[1] & 0x3F)));
      p += 2;
    } else if (b >= 0xE0 && b <= 0xEF && end - p >= 3 && (p[2] & 0xC0) == 0x80 &&
               p[1] >= (b == 0xE0 ? 0xA0 : 0x80) && p[1] <= (b == 0xED ? 0x9F : 0xBF)) {
      emit(static_cast<char32_t>(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F)));
      p += 3;
    } else {
      break;
    }
  }
  return p;
}

TextEncoding DecoderEncoding(BuildFlags encoding) {
  switch (encoding) {
    case EncodingUtf16Le: return TextEncoding::Utf16Le;
    case EncodingUtf16Be: return TextEncoding::Utf16Be;
    case EncodingLatin1: return TextEncoding::Latin1;
    default: return TextEncoding::Utf8;
  }
}

// The bytes a block of the source holds of its text: up to a 0x1A, which in
// every encoding but UTF-16 is that byte itself.
const unsigned char* TextEnd(const unsigned char* begin, const unsigned char* end) {
  const void* ctrlZ = std::memchr(begin, kCtrlZ, end - begin);
  return ctrlZ != nullptr ? static_cast<const unsigned char*>(ctrlZ) : end;
}

// The end of the run from `p` of bytes below 0x80, which every byte
// encoding but UTF-16 takes as they are. Such runs are most of a book, so
// they are scanned eight bytes at a time.
const unsigned char* AsciiEnd(const unsigned char* p, const unsigned char* end) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (p != end && *p < 0x80) ++p;
  return p;
}

// Writes a run of Windows-1252 (or UTF-8, Latin-1) bytes through `writer`
// (with `decoder` when mapping), runs of plain ASCII in one piece.
template <bool Map>
void PutBytes(const unsigned char* p, const unsigned char* end, TextDecoder& decoder, ConsoleWriter& writer) {
  while (p != end) {
    if (decoder.idle() && !writer.holdsCr()) {
      if constexpr (Map) {
        p = writer.PutAscii(p, end);
      } else {
        const void* cr = std::memchr(p, '\r', end - p);
        const unsigned char* ascii = cr != nullptr ? static_cast<const unsigned char*>(cr) : end;
        writer.PutBytes(p, ascii);
        p = ascii;
      }
      if (p == end) break;
    }
    const unsigned char* run = p + 1;
    while (run != end && *run >= 0x80) ++run;
    if constexpr (Map) {
      if (decoder.encoding() == TextEncoding::Utf8 && decoder.idle()) {
        if (!writer.holdsCr()) p = writer.PutTwoByteLetters(p, run);
        p = DecodeCommonUtf8(p, run, writer);
      }
      decoder.Decode(p, run - p, writer);
    } else {
      for (; p != run; ++p) writer(*p);
    }
    p = run;
  }
}

// What `auto` makes of the source, fed its blocks from the first byte above
// 0x7F on (everything before is ASCII, which reads the same either way).
class EncodingGuess {
 public:
  // `atStart`: the first block is the stream's first, which may hold a BOM.
  // Counts the characters it decodes into `counts` when given.
  explicit EncodingGuess(bool atStart, CharacterCounts* counts = nullptr) : atStart_(atStart), counts_(counts) {}

  // Whether the counts hold every character judged: no BOM decided first.
  bool counted() const { return bom_ == -1; }

  // Judges a block; false once the verdict cannot change: a BOM said it,
  // or the text ended at a 0x1A.
  bool Feed(const unsigned char* begin, const unsigned char* end) {
    std::size_t size = end - begin;
    if (atStart_) {
      // A block is full unless the stream ends within it, so the first one
      // holds a whole BOM if there is one.
      atStart_ = false;
      TextEncoding marked;
      if (ByteOrderMark(begin, size, marked) > 0) bom_ = EncodingFlag(marked);
      if (bom_ != -1) return false;
    }
    const unsigned char* textEnd = TextEnd(begin, end);
    auto note = [this](char32_t c) { Note(c); };
    for (const unsigned char* p = begin; p != textEnd;) {
      if (utf8_.idle()) p = AsciiEnd(p, textEnd);
      const unsigned char* run = p;
      while (run != textEnd && *run >= 0x80) ++run;
      if (run == p && p != textEnd) ++run;  // an ASCII byte that ends a held sequence
      if (utf8_.idle()) p = DecodeCommonUtf8(p, run, note);
      utf8_.Decode(p, run - p, note);
      p = run;
    }
    if (textEnd != end) {
      utf8_.Finish(note);
      return false;
    }
    return true;
  }

  // The verdict. `complete`: the source was judged to its end, so a
  // sequence left open is malformed; after a look-ahead it may still be
  // completed.
  //
  // UTF-8 when the non-ASCII bytes form valid sequences, and also when a
  // few stray bytes (a bad download, two files joined) stand among many
  // valid sequences: fewer than one invalid byte for every hundred of them.
  // The high bytes of a Windows-1252 book hardly ever form UTF-8, so it
  // stays as it is.
  BuildFlags Verdict(bool complete) {
    if (bom_ != -1) return bom_;
    if (complete) utf8_.Finish([this](char32_t c) { Note(c); });
    // Each malformed byte was noted too, as one replacement character.
    long long invalid = utf8_.malformed();
    long long valid = nonAscii_ - invalid;
    if (valid == 0) return EncodingAsIs;
    return invalid * 100 < valid ? EncodingUtf8 : EncodingAsIs;
  }

 private:
  void Note(char32_t c) {
    if (c < 0x80) return;
    ++nonAscii_;
    if (counts_ != nullptr) counts_->Add(c);
  }

  bool atStart_;
  CharacterCounts* counts_;
  BuildFlags bom_ = -1;
  TextDecoder utf8_{TextEncoding::Utf8};
  long long nonAscii_ = 0;  // characters above 0x7F decoded, replacements included
};

}  // namespace

// The decoding behind a DecodedInput: reads the raw stream a block at a
// time and gives its text in the console's set.
class DecodedInput::Decoding final : public ByteSource {
 public:
  Decoding(ByteInput& raw, BuildFlags encoding) : raw_(raw) {
    raw.ReadAsBinary();
    encoding &= EncodingMask;
    if (encoding == EncodingWindows1252) encoding = EncodingAsIs;
    Use(encoding);
  }

  // What chooses the sets (DecodedInput::ChooseSetsWith), if anything.
  std::function<BookCharset(const CharacterCounts&, long long)> choose;

  ByteBlock Next() override {
    writer_.WriteAt(out_.get());
    while (writer_.position() == out_.get() && !finished_) {
      if (heldNext_ != held_.size()) {
        // What the guess read ahead, a block at a time.
        const std::size_t size = std::min(held_.size() - heldNext_, kPieceSize);
        Run(held_.data() + heldNext_, held_.data() + heldNext_ + size);
        heldNext_ += size;
        if (heldNext_ == held_.size()) {
          held_.clear();
          heldNext_ = 0;
        }
        continue;
      }
      ByteBlock block = raw_.NextBlock();
      if (block.empty()) {
        Finish();
      } else if (PassesAsItIs(block)) {
        atStart_ = false;  // a BOM can only open the stream
        total_ += block.end() - block.begin();
        ByteBlock text = ApplyLineEnds(block);
        writer_.AddCharacters(text.end() - text.begin());
        if (!text.empty()) return text;
      } else {
        Run(block.begin(), block.end());
      }
    }
    return {out_.get(), writer_.position()};
  }

  DecodeReport report;

  const BookCharset& ChooseCharset() {
    std::FILE* file = raw_.file();
    const long start = std::ftell(file);
    if (start < 0 || std::fseek(file, start, SEEK_SET) != 0) return charset_;
    CharacterCounts counts;
    bool counted = false;
    if (encoding_ == EncodingAuto) {
      // The guess, ahead of the text: from the first block with a byte
      // above 0x7F (an ASCII book stays as it is).
      for (ByteBlock block = raw_.NextBlock(); !block.empty(); block = raw_.NextBlock()) {
        const unsigned char* textEnd = TextEnd(block.begin(), block.end());
        if (AsciiEnd(block.begin(), textEnd) != textEnd) {
          counted = Decide(block.begin(), block.end(), &counts);
          held_.clear();
          heldNext_ = 0;
          break;
        }
        atStart_ = false;
        if (textEnd != block.end()) break;
      }
      atStart_ = true;
      if (encoding_ == EncodingAuto) Use(EncodingAsIs);
      if (!raw_.Restart(start)) return charset_;
    }
    if (!map_) return charset_;
    if (!counted && !CountFrom(start, counts)) return charset_;
    charset_ = Choose(counts, start);
    writer_.Use(charset_);
    return charset_;
  }

  void ChooseCharsetOnTheWay(std::function<void(const BookCharset&)> chosen) {
    std::FILE* file = raw_.file();
    const long start = std::ftell(file);
    if (encoding_ != EncodingAuto || start < 0 || std::fseek(file, start, SEEK_SET) != 0) {
      if (!ChooseCharset().isWindows1252()) chosen(charset_);
      return;
    }
    start_ = start;
    chosen_ = std::move(chosen);
  }

 private:
  // Counts the characters beyond ASCII of the text from `start` on, in the
  // encoding decided, and reads on from where the stream was; false when it
  // cannot be read again.
  // With `characters`, every character is counted there too.
  bool CountFrom(long start, CharacterCounts& counts, long long* characters = nullptr) {
    const long resume = std::ftell(raw_.file());
    if (resume < 0 || !raw_.Restart(start)) return false;
    TextDecoder decoder(DecoderEncoding(encoding_));
    long long ignored = 0;
    long long& all = characters != nullptr ? *characters : ignored;
    auto note = [&counts, &all](char32_t c) {
      ++all;
      if (c >= 0x80) counts.Add(c);
    };
    for (ByteBlock block = raw_.NextBlock(); !block.empty(); block = raw_.NextBlock()) {
      const unsigned char* end = utf16_ ? block.end() : TextEnd(block.begin(), block.end());
      decoder.Decode(block.begin(), end - block.begin(), note);
      if (end != block.end()) break;
    }
    return raw_.Restart(resume);
  }

  // The set for `counts` of the text from `start` on, from `choose` when
  // given; it gets the number of all characters when the counts say the
  // text may be wide (wide_charset.h), which only the total decides.
  BookCharset Choose(const CharacterCounts& counts, long start) {
    if (!choose) return ChooseBookCharset(counts);
    long long characters = 0;
    CharacterCounts again;
    if (!MayBeWideText(counts) || !CountFrom(start, again, &characters)) characters = -1;
    return choose(counts, characters);
  }

  // `auto` met the text's first byte above 0x7F, in a block that waits in
  // held_, with the ASCII before it already handed on: the set is chosen
  // now, from what the guess counted (or a count of its own after a BOM),
  // as ChooseCharset would have chosen it ahead of the text.
  void ChooseOnTheWay(CharacterCounts& counts, bool counted) {
    std::function<void(const BookCharset&)> chosen = std::move(chosen_);
    chosen_ = nullptr;
    if (!map_) return;
    if (!counted && !CountFrom(start_, counts)) return;
    charset_ = Choose(counts, start_);
    writer_.Use(charset_);
    if (!charset_.isWindows1252()) chosen(charset_);
  }

 private:
  // Reads from now on in `encoding`; EncodingAuto until the guess decides.
  void Use(BuildFlags encoding) {
    encoding_ = encoding;
    report.encoding = encoding == EncodingAuto ? EncodingAsIs : encoding;
    utf16_ = encoding == EncodingUtf16Le || encoding == EncodingUtf16Be;
    map_ = encoding != EncodingAsIs && encoding != EncodingAuto;
    decoder_ = TextDecoder(DecoderEncoding(encoding));
    writer_.Map(map_);
  }

  // Whether a block of the raw stream becomes its text in place: bytes the
  // console takes as they are (ASCII while `auto` has not decided), with no
  // 0x1A, and no CR held from the block before. Most blocks of most books
  // are, and they go to the stage without a copy.
  bool PassesAsItIs(const ByteBlock& block) const {
    if (map_ || utf16_ || writer_.ended() || writer_.holdsCr()) return false;
    const unsigned char* end = block.end();
    if (std::memchr(block.begin(), kCtrlZ, end - block.begin()) != nullptr) return false;
    return encoding_ != EncodingAuto || AsciiEnd(block.begin(), end) == end;
  }

  // Such a block with the CR of each CR LF pair dropped, in place; a CR at
  // its end is held, as the next block may start with its LF.
  ByteBlock ApplyLineEnds(ByteBlock block) {
    unsigned char* out = block.begin();
    const unsigned char* in = out;
    const unsigned char* end = block.end();
    // Up to the first CR in place; from there the bytes move down by one
    // for each pair, eight at a time between the CRs (the lines of a CR LF
    // book are short, too short for a call each).
    const void* first = std::memchr(in, '\r', end - in);
    if (first == nullptr) return block;
    out += static_cast<const unsigned char*>(first) - in;
    in = static_cast<const unsigned char*>(first);
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighBits = kOnes * 0x80;
    while (in != end) {
      if (*in == '\r') {
        if (in + 1 == end) {
          writer_('\r');  // held: the next block may start with its LF
          break;
        }
        if (in[1] != '\n') *out++ = '\r';
        ++in;
        continue;
      }
      std::uint64_t word;
      if (end - in >= 8) {
        std::memcpy(&word, in, sizeof word);
        const std::uint64_t crZero = word ^ (kOnes * '\r');
        const std::uint64_t cr = (crZero - kOnes) & ~crZero & kHighBits;
        if (cr == 0) {
          std::memcpy(out, &word, sizeof word);  // `out` trails `in`: these bytes are read
          out += 8;
          in += 8;
          continue;
        }
        // The bytes before the CR (the lowest flagged byte: the words are
        // little-endian, and a borrow runs only upward).
        for (int kept = __builtin_ctzll(cr) / 8; kept > 0; --kept) *out++ = *in++;
      } else {
        *out++ = *in++;
      }
    }
    return {block.begin(), out};
  }

  // One block of the raw stream.
  void Run(const unsigned char* begin, const unsigned char* end) {
    if (encoding_ == EncodingAuto && !writer_.ended()) {
      const unsigned char* textEnd = TextEnd(begin, end);
      if (AsciiEnd(begin, textEnd) != textEnd) {
        // The block waits in held_.
        if (chosen_) {
          CharacterCounts counts;
          const bool counted = Decide(begin, end, &counts);
          ChooseOnTheWay(counts, counted);
        } else {
          Decide(begin, end);
        }
        return;
      }
      atStart_ = false;
    }
    total_ += end - begin;
    if (writer_.ended()) return;
    if (!utf16_) {
      const unsigned char* textEnd = TextEnd(begin, end);
      if (textEnd != end) before_ = total_ - (end - textEnd);
      end = textEnd;
    }
    if (utf16_) {
      decoder_.Decode(begin, end - begin, writer_);
    } else if (map_) {
      PutBytes<true>(begin, end, decoder_, writer_);
    } else {
      PutBytes<false>(begin, end, decoder_, writer_);
    }
    if (!utf16_ && before_ >= 0) {
      decoder_.Finish(writer_);  // a sequence the 0x1A broke off
      writer_(kCtrlZ);
    }
  }

  // `auto` met a byte above 0x7F in the block [begin, end): reads on to a
  // verdict and leaves the bytes to decode in held_. A stream that can be
  // read twice (a file) is read to its end, then again from behind this
  // block, so memory stays flat; one that cannot (a pipe) is held in memory
  // up to kDecodeLookAhead bytes, and when that much has been read the
  // bytes so far decide.
  // With `counts`, the guess counts the characters it decodes; true when
  // they are then every character of the text beyond ASCII.
  bool Decide(const unsigned char* begin, const unsigned char* end, CharacterCounts* counts = nullptr) {
    std::FILE* file = raw_.file();
    long resume = std::ftell(file);
    bool seekable = resume >= 0 && std::fseek(file, resume, SEEK_SET) == 0;
    held_.assign(begin, end);
    heldNext_ = 0;
    EncodingGuess guess(atStart_, counts);
    atStart_ = false;
    bool open = guess.Feed(begin, end);
    bool complete = !open;
    while (open) {
      if (!seekable && held_.size() >= static_cast<std::size_t>(kDecodeLookAhead)) break;
      ByteBlock block = raw_.NextBlock();
      if (block.empty()) {
        complete = true;
        break;
      }
      if (!seekable) held_.insert(held_.end(), block.begin(), block.end());
      open = guess.Feed(block.begin(), block.end());
      complete = !open;
    }
    Use(guess.Verdict(complete));
    if (seekable) raw_.Restart(resume);
    return complete && guess.counted();
  }

  void Finish() {
    finished_ = true;
    if (!writer_.ended()) decoder_.Finish(writer_);
    writer_.Finish();
    if (writer_.ended()) {
      if (utf16_) before_ = 2 * writer_.unitsBefore();
      report.bytesAfterCtrlZ = total_ - before_ - (utf16_ ? 2 : 1);
      raw_.NoteBytesAfterCtrlZ(report.bytesAfterCtrlZ);
    }
    report.charactersWithoutGlyph = writer_.withoutGlyph();
    report.missing = writer_.missing();
    report.characters = writer_.characters();
    if (encoding_ == EncodingUtf8) report.invalidBytes = decoder_.malformed();
  }

  ByteInput& raw_;
  BuildFlags encoding_ = EncodingAsIs;
  bool utf16_ = false;
  bool map_ = false;
  bool atStart_ = true;  // nothing of the stream judged yet
  TextDecoder decoder_{TextEncoding::Utf8};
  // The raw stream comes in pieces of at most this size (a ByteInput
  // block, or as much of what the guess held), and each piece's text has
  // room in out_: a byte gives at most kMaxConsoleBytes bytes, a held CR
  // and an unfinished sequence a few more, the stage's scratch bytes too.
  static constexpr std::size_t kPieceSize = 64 * 1024;
  static constexpr std::size_t kOutSize = kMaxConsoleBytes * (kPieceSize + 4) + ByteBlock::kScratchBytes;
  std::unique_ptr<unsigned char[]> out_{new unsigned char[kOutSize]};  // the block handed out
  BookCharset charset_;  // Windows-1252 unless ChooseCharset chose another
  // Set by ChooseCharsetOnTheWay until the set is chosen: hears of a set
  // of the book's own; the stream's position where the text starts.
  std::function<void(const BookCharset&)> chosen_;
  long start_ = 0;
  ConsoleWriter writer_;
  std::vector<unsigned char> held_;  // raw bytes read ahead by the guess
  std::size_t heldNext_ = 0;         // the first of them not yet decoded
  long long total_ = 0;              // source bytes
  long long before_ = -1;            // source bytes before the 0x1A that ended the text, if any
  bool finished_ = false;
};

DecodedInput::DecodedInput(ByteInput& raw, BuildFlags encoding)
    : decoding_(std::make_unique<Decoding>(raw, encoding)), bytes_(ByteInput::From(*decoding_, raw.file())) {}

DecodedInput::~DecodedInput() = default;

const DecodeReport& DecodedInput::report() const { return decoding_->report; }

const BookCharset& DecodedInput::ChooseCharset() { return decoding_->ChooseCharset(); }

void DecodedInput::ChooseSetsWith(std::function<BookCharset(const CharacterCounts&, long long)> choose) {
  decoding_->choose = std::move(choose);
}

void DecodedInput::ChooseCharsetOnTheWay(std::function<void(const BookCharset&)> chosen) {
  decoding_->ChooseCharsetOnTheWay(std::move(chosen));
}

int DecodeText(ByteInput& input, std::FILE* output, BuildFlags encoding, DecodeReport& report) {
  if (input.file() == nullptr || output == nullptr) return -1;
  DecodedInput decoded(input, encoding);
  ByteInput& text = decoded.bytes();
  for (ByteBlock block = text.NextBlock(); !block.empty(); block = text.NextBlock()) {
    WriteBytes(block.begin(), block.end() - block.begin(), output);
  }
  report = decoded.report();
  return 0;
}

namespace {

struct EncodingNameEntry {
  const char* name;
  BuildFlags encoding;
};

constexpr EncodingNameEntry kEncodingNames[] = {
    {"auto", EncodingAuto},          {"utf-8", EncodingUtf8},
    {"utf8", EncodingUtf8},          {"utf-16le", EncodingUtf16Le},
    {"utf16le", EncodingUtf16Le},    {"utf-16be", EncodingUtf16Be},
    {"utf16be", EncodingUtf16Be},    {"windows-1252", EncodingWindows1252},
    {"cp1252", EncodingWindows1252}, {"latin-1", EncodingLatin1},
    {"latin1", EncodingLatin1},      {"iso-8859-1", EncodingLatin1},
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
