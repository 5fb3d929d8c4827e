// The byte-to-code-point decoder of the HTML5 converter: a document's
// charset from its byte order mark or its own declaration (<meta charset>,
// the XML declaration), read incrementally, a byte at a time.
#pragma once

#include <cstddef>
#include <string_view>

enum class Html5Charset : unsigned char {
  // Nothing declared: UTF-8, where a byte that cannot start or continue a
  // UTF-8 sequence is read as windows-1252. Valid UTF-8 (and so XHTML's
  // default, and pure ASCII) reads exactly as UTF-8; an old page saved in
  // windows-1252 without saying so still keeps its accents and quotes.
  Undeclared,
  Utf8,         // declared or by BOM: an invalid sequence gives U+FFFD
  Windows1252,  // also what the labels ISO-8859-1 and US-ASCII mean in HTML
  Utf16Le,      // by BOM only
  Utf16Be,
};

// The code point a windows-1252 byte stands for.
char32_t Windows1252CodePoint(unsigned char byte);

// The charset an encoding label names ("utf-8", "ISO-8859-1", ...), or
// Undeclared for one this decoder does not know.
Html5Charset CharsetOfLabel(std::string_view label);

class Html5Decoder {
 public:
  // Back to the start of a document: nothing known about its charset.
  void Reset() { *this = Html5Decoder(); }

  // A declaration found in the document; the first one counts, and none
  // counts after a byte order mark.
  void Declare(Html5Charset charset) {
    if (declared_ || charset == Html5Charset::Undeclared) return;
    declared_ = true;
    charset_ = charset;
  }

  Html5Charset charset() const { return charset_; }

  // Whether the next byte, if ASCII, is the character of that code: the
  // charset is known, is not UTF-16, and no sequence is half read.
  bool AsciiIsItself() const {
    return !sniffing_ && pendingCount_ == 0 && charset_ != Html5Charset::Utf16Le &&
           charset_ != Html5Charset::Utf16Be;
  }

  // Calls sink(code point) for each character the byte completes.
  template <typename Sink>
  void Put(unsigned char byte, Sink& sink);
  // The end of the document: a sequence left incomplete.
  template <typename Sink>
  void Finish(Sink& sink);

 private:
  template <typename Sink>
  void PutDecoded(unsigned char byte, Sink& sink);
  template <typename Sink>
  void Invalid(Sink& sink);

  Html5Charset charset_ = Html5Charset::Undeclared;
  bool declared_ = false;
  bool sniffing_ = true;        // still looking at the first bytes for a BOM
  unsigned char pending_[4] = {};  // bytes of an unfinished sequence or BOM
  int pendingCount_ = 0;
  int needed_ = 0;              // length of the UTF-8 sequence being read
};

// ---------------------------------------------------------------------------

template <typename Sink>
void Html5Decoder::Put(unsigned char byte, Sink& sink) {
  if (!sniffing_) {
    PutDecoded(byte, sink);
    return;
  }
  pending_[pendingCount_++] = byte;
  const unsigned char* p = pending_;
  Html5Charset bom = Html5Charset::Undeclared;
  bool undecided = false;
  if (p[0] == 0xEF) {
    if (pendingCount_ == 1 || (pendingCount_ == 2 && p[1] == 0xBB)) undecided = true;
    else if (pendingCount_ == 3 && p[1] == 0xBB && p[2] == 0xBF) bom = Html5Charset::Utf8;
  } else if (p[0] == 0xFE || p[0] == 0xFF) {
    if (pendingCount_ == 1) undecided = true;
    else if (p[0] == 0xFE && p[1] == 0xFF) bom = Html5Charset::Utf16Be;
    else if (p[0] == 0xFF && p[1] == 0xFE) bom = Html5Charset::Utf16Le;
  }
  if (undecided) return;
  sniffing_ = false;
  int count = pendingCount_;
  pendingCount_ = 0;
  if (bom != Html5Charset::Undeclared) {
    charset_ = bom;
    declared_ = true;
    return;
  }
  unsigned char bytes[4];
  for (int i = 0; i < count; ++i) bytes[i] = p[i];
  for (int i = 0; i < count; ++i) PutDecoded(bytes[i], sink);
}

template <typename Sink>
void Html5Decoder::Finish(Sink& sink) {
  if (sniffing_) {
    sniffing_ = false;
    int count = pendingCount_;
    pendingCount_ = 0;
    unsigned char bytes[4];
    for (int i = 0; i < count; ++i) bytes[i] = pending_[i];
    for (int i = 0; i < count; ++i) PutDecoded(bytes[i], sink);
  }
  if (pendingCount_ > 0) Invalid(sink);
}

// The pending bytes do not make a character.
template <typename Sink>
void Html5Decoder::Invalid(Sink& sink) {
  int count = pendingCount_;
  pendingCount_ = 0;
  needed_ = 0;
  if (charset_ == Html5Charset::Undeclared) {
    for (int i = 0; i < count; ++i) sink(Windows1252CodePoint(pending_[i]));
  } else {
    sink(char32_t{0xFFFD});
  }
}

template <typename Sink>
void Html5Decoder::PutDecoded(unsigned char byte, Sink& sink) {
  switch (charset_) {
    case Html5Charset::Windows1252:
      sink(Windows1252CodePoint(byte));
      return;
    case Html5Charset::Utf16Le:
    case Html5Charset::Utf16Be: {
      pending_[pendingCount_++] = byte;
      if (pendingCount_ % 2 != 0) return;
      auto unit = [&](int i) -> char32_t {
        return charset_ == Html5Charset::Utf16Le ? pending_[i] | pending_[i + 1] << 8
                                                 : pending_[i] << 8 | pending_[i + 1];
      };
      char32_t first = unit(0);
      if (pendingCount_ == 2) {
        if (first >= 0xD800 && first <= 0xDBFF) return;  // a high surrogate: wait
        pendingCount_ = 0;
        sink(first >= 0xDC00 && first <= 0xDFFF ? char32_t{0xFFFD} : first);
        return;
      }
      char32_t second = unit(2);
      pendingCount_ = 0;
      if (second >= 0xDC00 && second <= 0xDFFF) {
        sink(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
      } else {
        sink(char32_t{0xFFFD});
        // The unit after a lone high surrogate is a character of its own.
        pending_[0] = pending_[2];
        pending_[1] = pending_[3];
        pendingCount_ = 2;
        if (second >= 0xD800 && second <= 0xDBFF) return;
        pendingCount_ = 0;
        sink(second);
      }
      return;
    }
    case Html5Charset::Undeclared:
    case Html5Charset::Utf8:
      break;
  }
  if (pendingCount_ == 0) {
    if (byte < 0x80) {
      sink(char32_t{byte});
      return;
    }
    if (byte >= 0xC2 && byte <= 0xDF) needed_ = 2;
    else if (byte >= 0xE0 && byte <= 0xEF) needed_ = 3;
    else if (byte >= 0xF0 && byte <= 0xF4) needed_ = 4;
    pending_[pendingCount_++] = byte;
    if (needed_ == 0) Invalid(sink);
    return;
  }
  // A continuation byte, with the narrower ranges after E0, ED, F0 and F4
  // that keep out overlong forms, surrogates and values past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (pendingCount_ == 1) {
    if (pending_[0] == 0xE0) low = 0xA0;
    else if (pending_[0] == 0xED) high = 0x9F;
    else if (pending_[0] == 0xF0) low = 0x90;
    else if (pending_[0] == 0xF4) high = 0x8F;
  }
  if (byte < low || byte > high) {
    Invalid(sink);
    PutDecoded(byte, sink);
    return;
  }
  pending_[pendingCount_++] = byte;
  if (pendingCount_ < needed_) return;
  char32_t c = pending_[0] & (0xFF >> (needed_ + 1));
  for (int i = 1; i < needed_; ++i) c = c << 6 | (pending_[i] & 0x3F);
  pendingCount_ = 0;
  needed_ = 0;
  sink(c);
}
