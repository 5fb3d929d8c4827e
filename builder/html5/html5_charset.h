// The byte-to-code-point decoder of the HTML5 converter: a document's
// charset from its byte order mark or its own declaration (<meta charset>,
// the XML declaration), read incrementally, a byte at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "builder/charset/text_decoder.h"

// The encoding a charset label names ("utf-8", "ISO-8859-1", ...), or none
// for one this decoder does not know.
std::optional<TextEncoding> CharsetOfLabel(std::string_view label);

// Until the document says otherwise: UTF-8, where a byte that cannot start
// or continue a UTF-8 sequence is read as windows-1252. Valid UTF-8 (and so
// XHTML's default, and pure ASCII) reads exactly as UTF-8; an old page saved
// in windows-1252 without saying so still keeps its accents and quotes. Once
// declared (or by BOM), a broken sequence is one U+FFFD, as a browser reads it.
class Html5Decoder {
 public:
  // Back to the start of a document: nothing known about its charset.
  void Reset() { *this = Html5Decoder(); }

  // A declaration found in the document; the first one counts, and none
  // counts after a byte order mark.
  void Declare(std::optional<TextEncoding> encoding) {
    if (declared_ || !encoding) return;
    declared_ = true;
    decoder_.Switch(*encoding, MalformedInput::ReplacedAsAWhole);
  }

  // Whether the next byte, if ASCII, is the character of that code: the
  // charset is known, is not UTF-16, and no sequence is half read.
  bool AsciiIsItself() const {
    return startCount_ < 0 && decoder_.idle() && decoder_.encoding() != TextEncoding::Utf16Le &&
           decoder_.encoding() != TextEncoding::Utf16Be;
  }

  // Calls sink(code point) for each character the byte completes.
  template <typename Sink>
  void Put(unsigned char byte, Sink& sink) {
    if (startCount_ < 0) {
      decoder_.Decode(&byte, 1, sink);
      return;
    }
    start_[startCount_++] = byte;
    TextEncoding marked;
    const int mark = ByteOrderMark(start_, static_cast<std::size_t>(startCount_), marked);
    if (mark < 0) return;  // perhaps a byte order mark: wait for more
    const int count = startCount_;
    startCount_ = -1;
    if (mark > 0) {
      Declare(marked);
    } else {
      decoder_.Decode(start_, static_cast<std::size_t>(count), sink);
    }
  }

  // The end of the document: a sequence left incomplete.
  template <typename Sink>
  void Finish(Sink& sink) {
    if (startCount_ > 0) decoder_.Decode(start_, static_cast<std::size_t>(startCount_), sink);
    startCount_ = -1;
    decoder_.Finish(sink);
  }

 private:
  TextDecoder decoder_{TextEncoding::Utf8, MalformedInput::Windows1252Bytes};
  bool declared_ = false;
  unsigned char start_[3] = {};  // the first bytes, while they may be a byte order mark
  int startCount_ = 0;           // -1 once the first bytes are decided
};
