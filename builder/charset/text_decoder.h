// A streaming decoder from bytes in one of the book encodings to Unicode
// code points. It holds at most one incomplete sequence between calls, so
// the input can come in blocks of any size, split anywhere.
//
// Malformed input never takes good text with it: in UTF-8 every byte that
// does not belong to a complete, valid sequence (a stray continuation byte,
// a lead byte whose sequence breaks off, an overlong form, a surrogate, a
// value beyond 0x10FFFF) gives one kReplacementCharacter, and the byte that
// broke a sequence off is decoded afresh; in UTF-16 every unpaired surrogate
// and a final odd byte give one.
#pragma once

#include <cstddef>

#include "builder/charset/console_charset.h"

enum class TextEncoding {
  Utf8,
  Utf16Le,
  Utf16Be,
  Windows1252,  // the bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, unassigned, as U+0081 etc.
  Latin1,       // every byte as the code point of its value
};

// The code point of each Windows-1252 byte from 0x80 to 0x9F.
inline constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

class TextDecoder {
 public:
  explicit TextDecoder(TextEncoding encoding) : encoding_(encoding) {}

  TextEncoding encoding() const { return encoding_; }

  // True when no incomplete sequence is held: the next byte starts afresh.
  bool idle() const { return held_ == 0; }

  // How many replacements malformed input has given so far.
  long long malformed() const { return malformed_; }

  // Calls emit(char32_t) for every character that `bytes` completes, in
  // order; an incomplete sequence at the end waits for the next call.
  template <typename Emit>
  void Decode(const unsigned char* bytes, std::size_t size, Emit&& emit) {
    const unsigned char* end = bytes + size;
    switch (encoding_) {
      case TextEncoding::Utf8:
        DecodeUtf8(bytes, end, emit);
        break;
      case TextEncoding::Utf16Le:
      case TextEncoding::Utf16Be:
        DecodeUtf16(bytes, end, emit);
        break;
      case TextEncoding::Windows1252:
        for (; bytes != end; ++bytes) {
          unsigned char b = *bytes;
          emit(b >= 0x80 && b < 0xA0 ? char32_t{kWindows1252High[b - 0x80]} : char32_t{b});
        }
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
    haveOddByte_ = false;
    highSurrogate_ = 0;
  }

 private:
  template <typename Emit>
  void DecodeUtf8(const unsigned char* p, const unsigned char* end, Emit& emit) {
    while (p != end) {
      unsigned char b = *p;
      if (needed_ == 0) {
        ++p;
        if (b < 0x80) {
          emit(char32_t{b});
          continue;
        }
        // The ranges of the second byte exclude overlong forms, surrogates
        // and values beyond 0x10FFFF.
        if (b >= 0xC2 && b <= 0xDF) {
          Start(1, b & 0x1F, 0x80, 0xBF);
        } else if (b >= 0xE0 && b <= 0xEF) {
          Start(2, b & 0x0F, b == 0xE0 ? 0xA0 : 0x80, b == 0xED ? 0x9F : 0xBF);
        } else if (b >= 0xF0 && b <= 0xF4) {
          Start(3, b & 0x07, b == 0xF0 ? 0x90 : 0x80, b == 0xF4 ? 0x8F : 0xBF);
        } else {
          Malformed(emit);
        }
        continue;
      }
      if (b < low_ || b > high_) {
        // The sequence breaks off: each byte of it is one replacement (the
        // ones after the lead are continuation bytes, never valid alone),
        // and `b` starts afresh.
        DropHeld(emit);
        continue;
      }
      ++p;
      codePoint_ = codePoint_ << 6 | (b & 0x3F);
      low_ = 0x80;
      high_ = 0xBF;
      ++held_;
      if (--needed_ == 0) {
        held_ = 0;
        emit(codePoint_);
      }
    }
  }

  template <typename Emit>
  void DropHeld(Emit& emit) {
    for (; held_ > 0; --held_) Malformed(emit);
    needed_ = 0;
  }

  template <typename Emit>
  void Malformed(Emit& emit) {
    ++malformed_;
    emit(kReplacementCharacter);
  }

  void Start(int needed, char32_t bits, unsigned char low, unsigned char high) {
    needed_ = needed;
    held_ = 1;
    codePoint_ = bits;
    low_ = low;
    high_ = high;
  }

  // `held_` counts what a truncated input loses: an odd byte, and a high
  // surrogate waiting for its low half, one replacement each.
  template <typename Emit>
  void DecodeUtf16(const unsigned char* p, const unsigned char* end, Emit& emit) {
    bool bigEndian = encoding_ == TextEncoding::Utf16Be;
    while (p != end) {
      if (!haveOddByte_) {
        oddByte_ = *p++;
        haveOddByte_ = true;
        ++held_;
        continue;
      }
      unsigned char second = *p++;
      haveOddByte_ = false;
      --held_;
      char32_t unit = bigEndian ? char32_t{oddByte_} << 8 | second : char32_t{second} << 8 | oddByte_;
      if (highSurrogate_ != 0) {
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
          emit(0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00));
          highSurrogate_ = 0;
          --held_;
          continue;
        }
        Malformed(emit);
        highSurrogate_ = 0;
        --held_;
      }
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        highSurrogate_ = unit;
        ++held_;
      } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        Malformed(emit);
      } else {
        emit(unit);
      }
    }
  }

  TextEncoding encoding_;
  long long malformed_ = 0;
  int held_ = 0;  // bytes (UTF-8) or pieces (UTF-16) of an incomplete sequence
  // UTF-8
  int needed_ = 0;  // continuation bytes still to come
  char32_t codePoint_ = 0;
  unsigned char low_ = 0x80;  // the range of the next continuation byte
  unsigned char high_ = 0xBF;
  // UTF-16
  bool haveOddByte_ = false;
  unsigned char oddByte_ = 0;
  char32_t highSurrogate_ = 0;
};
