// Byte-at-a-time access to buffered C streams, shared by the text stages.
//
// The stages read and write one byte per call, so the per-byte cost of the
// stream functions is most of their run time: these use the unlocked forms,
// which is safe because a stream belongs to one stage on one thread.
#pragma once

#include <cstdio>

inline int ReadByte(std::FILE* file) {
#if defined(_WIN32)
  return _fgetc_nolock(file);
#else
  return getc_unlocked(file);
#endif
}

inline void WriteByte(int c, std::FILE* file) {
#if defined(_WIN32)
  _fputc_nolock(c, file);
#else
  putc_unlocked(c, file);
#endif
}

// The input of a stage: a stream read either byte for byte (a temporary file
// or any other stream) or with text-mode rules (the book's source). The rules
// are applied here rather than left to the C library, so that every platform
// delivers the same bytes:
//   1. CR immediately followed by LF is delivered as one LF;
//   2. the byte 0x1A ends the input: neither it nor anything after it is
//      delivered;
//   3. every other byte, a lone CR included, is delivered unchanged.
// Next() gives a byte as 0..255, or -1 at the end of the input (or on a read
// error, which the owner of the stream tells apart with ferror()).
class ByteInput {
 public:
  static ByteInput Binary(std::FILE* file) { return ByteInput(file, false); }
  static ByteInput TextMode(std::FILE* file) { return ByteInput(file, true); }

  // The underlying stream; null when it could not be opened.
  std::FILE* file() const { return file_; }

  int Next() {
    int c;
    if (lookahead_ != kNone) {
      c = lookahead_;
      if (c != EOF) lookahead_ = kNone;  // once ended, the input stays ended
    } else {
      c = ReadByte(file_);
    }
    if (!textMode_ || c == EOF) return c;
    if (c == kEndOfFile) {
      lookahead_ = EOF;
      return EOF;
    }
    if (c == '\r') {
      int next = ReadByte(file_);
      if (next == '\n') return '\n';
      lookahead_ = next;  // a lone CR; the next byte is looked at again
    }
    return c;
  }

 private:
  static constexpr int kNone = -2;
  static constexpr int kEndOfFile = 0x1A;  // Ctrl-Z, the end of a text file

  ByteInput(std::FILE* file, bool textMode) : file_(file), textMode_(textMode) {}

  std::FILE* file_;
  bool textMode_;
  int lookahead_ = kNone;  // a byte read ahead after a CR, or EOF once ended
};
