// A streaming decoder from bytes in one of the text encodings to Unicode
// code points, for books and web pages alike. It holds at most one
// incomplete sequence between calls, so the input can come in blocks of any
// size, split anywhere, or a byte at a time.
//
// Malformed input never takes good text with it: in UTF-8 the bytes that do
// not belong to a complete, valid sequence (a stray continuation byte, a lead
// byte whose sequence breaks off, an overlong form, a surrogate, a value
// beyond 0x10FFFF) are replaced as MalformedInput says, and the byte that
// broke a sequence off is decoded afresh; in UTF-16 so are every unpaired
// surrogate and a final odd byte.
#pragma once

#include <cstddef>

#include "builder/build_flags.h"
#include "builder/charset/console_charset.h"

// What the bytes of a malformed piece become.
enum class MalformedInput {
  ReplacedByteByByte,  // one kReplacementCharacter for each byte (or UTF-16 piece) of it
  ReplacedAsAWhole,    // one for the whole broken sequence, as a browser decodes
  Windows1252Bytes,    // each byte as its Windows-1252 character (UTF-8 only)
};

// The code point of each Windows-1252 byte from 0x80 to 0x9F.
inline constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The code point a Windows-1252 byte stands for.
constexpr char32_t Windows1252CodePoint(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? char32_t{kWindows1252High[byte - 0x80]} : char32_t{byte};
}

// The byte order mark at the start of `bytes`: its length (3 for UTF-8, 2
// for UTF-16), with its encoding in `encoding`; 0 when they start with none;
// -1 when all `size` of them are the start of one, so that more must come
// to tell.
inline int ByteOrderMark(const unsigned char* bytes, std::size_t size, TextEncoding& encoding) {
  static constexpr struct {
    unsigned char bytes[3];
    int length;
    TextEncoding encoding;
  } kMarks[] = {{{0xEF, 0xBB, 0xBF}, 3, TextEncoding::Utf8},
                {{0xFF, 0xFE}, 2, TextEncoding::Utf16Le},
                {{0xFE, 0xFF}, 2, TextEncoding::Utf16Be}};
  for (const auto& mark : kMarks) {
    std::size_t same = 0;
    while (same < size && same < static_cast<std::size_t>(mark.length) && bytes[same] == mark.bytes[same]) ++same;
    if (same == static_cast<std::size_t>(mark.length)) {
      encoding = mark.encoding;
      return mark.length;
    }
    if (same == size) return -1;
  }
  return 0;
}

class TextDecoder {
 public:
  explicit TextDecoder(TextEncoding encoding, MalformedInput malformedInput = MalformedInput::ReplacedByteByByte)
      : encoding_(encoding), malformedInput_(malformedInput) {}

  TextEncoding encoding() const { return encoding_; }

  // Goes on in another encoding, or with other replacements: for a
  // document that declares its own once its first characters are read.
  void Switch(TextEncoding encoding, MalformedInput malformedInput) {
    encoding_ = encoding;
    malformedInput_ = malformedInput;
  }

  // True when no incomplete sequence is held: the next byte starts afresh.
  bool idle() const { return heldCount_ == 0 && !haveOddByte_ && highSurrogate_ == 0; }

  // How many replacements malformed input has given so far.
  long long malformed() const { return malformed_; }

  // Calls emit(char32_t) for every character that `bytes` completes, in
  // order; an incomplete sequence at the end waits for the next call.
  template <typename Emit>
  void Decode(const unsigned char* bytes, std::size_t size, Emit&& emit) {
    const unsigned char* end = bytes + size;
    switch (encoding_) {
      case TextEncoding::Utf8:
        for (; bytes != end; ++bytes) PutUtf8(*bytes, emit);
        break;
      case TextEncoding::Utf16Le:
      case TextEncoding::Utf16Be:
        for (; bytes != end; ++bytes) PutUtf16(*bytes, emit);
        break;
      case TextEncoding::Windows1252:
        for (; bytes != end; ++bytes) emit(Windows1252CodePoint(*bytes));
        break;
      case TextEncoding::Latin1:
        for (; bytes != end; ++bytes) emit(char32_t{*bytes});
        break;
    }
  }

  // The end of the input: whatever incomplete sequence is held is malformed.
  template <typename Emit>
  void Finish(Emit&& emit) {
    DropHeld(emit);
    const int pieces = (haveOddByte_ ? 1 : 0) + (highSurrogate_ != 0 ? 1 : 0);
    haveOddByte_ = false;
    highSurrogate_ = 0;
    if (pieces > 0) Replace(malformedInput_ == MalformedInput::ReplacedAsAWhole ? 1 : pieces, emit);
  }

 private:
  template <typename Emit>
  void PutUtf8(unsigned char b, Emit& emit) {
    if (needed_ != 0) {
      if (b >= low_ && b <= high_) {
        held_[heldCount_++] = b;
        codePoint_ = codePoint_ << 6 | (b & 0x3F);
        low_ = 0x80;
        high_ = 0xBF;
        if (--needed_ == 0) {
          heldCount_ = 0;
          emit(codePoint_);
        }
        return;
      }
      // The sequence breaks off: its bytes are malformed (the ones after the
      // lead are continuation bytes, never valid alone), and `b` starts afresh.
      DropHeld(emit);
    }
    if (b < 0x80) {
      emit(char32_t{b});
      return;
    }
    // The ranges of the second byte exclude overlong forms, surrogates and
    // values beyond 0x10FFFF.
    if (b >= 0xC2 && b <= 0xDF) {
      Start(b, 1, b & 0x1F, 0x80, 0xBF);
    } else if (b >= 0xE0 && b <= 0xEF) {
      Start(b, 2, b & 0x0F, b == 0xE0 ? 0xA0 : 0x80, b == 0xED ? 0x9F : 0xBF);
    } else if (b >= 0xF0 && b <= 0xF4) {
      Start(b, 3, b & 0x07, b == 0xF0 ? 0x90 : 0x80, b == 0xF4 ? 0x8F : 0xBF);
    } else {
      held_[heldCount_++] = b;
      DropHeld(emit);
    }
  }

  // The bytes held are malformed.
  template <typename Emit>
  void DropHeld(Emit& emit) {
    if (heldCount_ == 0) return;
    switch (malformedInput_) {
      case MalformedInput::ReplacedByteByByte: Replace(heldCount_, emit); break;
      case MalformedInput::ReplacedAsAWhole: Replace(1, emit); break;
      case MalformedInput::Windows1252Bytes:
        for (int i = 0; i < heldCount_; ++i) emit(Windows1252CodePoint(held_[i]));
        break;
    }
    heldCount_ = 0;
    needed_ = 0;
  }

  template <typename Emit>
  void Replace(int count, Emit& emit) {
    for (; count > 0; --count) {
      ++malformed_;
      emit(kReplacementCharacter);
    }
  }

  void Start(unsigned char lead, int needed, char32_t bits, unsigned char low, unsigned char high) {
    held_[0] = lead;
    heldCount_ = 1;
    needed_ = needed;
    codePoint_ = bits;
    low_ = low;
    high_ = high;
  }

  // A truncated input loses an odd byte, and a high surrogate waiting for
  // its low half: the pieces Finish replaces.
  template <typename Emit>
  void PutUtf16(unsigned char b, Emit& emit) {
    if (!haveOddByte_) {
      oddByte_ = b;
      haveOddByte_ = true;
      return;
    }
    haveOddByte_ = false;
    const char32_t unit =
        encoding_ == TextEncoding::Utf16Be ? char32_t{oddByte_} << 8 | b : char32_t{b} << 8 | oddByte_;
    if (highSurrogate_ != 0) {
      const char32_t high = highSurrogate_;
      highSurrogate_ = 0;
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        emit(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        return;
      }
      Replace(1, emit);
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      highSurrogate_ = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      Replace(1, emit);
    } else {
      emit(unit);
    }
  }

  TextEncoding encoding_;
  MalformedInput malformedInput_;
  long long malformed_ = 0;
  // UTF-8
  unsigned char held_[4] = {};  // the bytes of an incomplete sequence
  int heldCount_ = 0;
  int needed_ = 0;  // continuation bytes still to come
  char32_t codePoint_ = 0;
  unsigned char low_ = 0x80;  // the range of the next continuation byte
  unsigned char high_ = 0xBF;
  // UTF-16
  bool haveOddByte_ = false;
  unsigned char oddByte_ = 0;
  char32_t highSurrogate_ = 0;
};
