// How the text stages read and write their streams.
#pragma once

#include <cstddef>
#include <cstdio>

// The stages write one byte or one line per call, so the per-call cost of the
// stream functions matters: these use the unlocked forms, which is safe
// because a stream belongs to one stage on one thread.
inline void WriteByte(int c, std::FILE* file) {
#if defined(_WIN32)
  _fputc_nolock(c, file);
#else
  putc_unlocked(c, file);
#endif
}

inline void WriteBytes(const void* bytes, std::size_t count, std::FILE* file) {
#if defined(__GLIBC__)
  fwrite_unlocked(bytes, 1, count, file);
#else
  std::fwrite(bytes, 1, count, file);
#endif
}

// A run of input bytes. They belong to the stage until its next
// NextBlock() call, and it may change them in place. The kScratchBytes bytes
// from end() on are the stage's too: it may put a sentinel there that ends
// its loop, and read a few bytes at once without running off the buffer.
struct ByteBlock {
  static constexpr std::size_t kScratchBytes = 4;

  unsigned char* first;
  unsigned char* last;  // one past the final byte

  unsigned char* begin() const { return first; }
  unsigned char* end() const { return last; }
  bool empty() const { return first == last; }
};

// Where the bytes of an input come from when a decoder makes them from a
// stream (see DecodedInput) rather than the stream giving them itself.
class ByteSource {
 public:
  // The next run of bytes, empty at the end, with ByteBlock's scratch bytes
  // behind it; it is the reader's until the next call.
  virtual ByteBlock Next() = 0;

 protected:
  ~ByteSource() = default;
};

// The input of a stage: a stream read either byte for byte (a temporary file
// or any other stream) or with text-mode rules (the book's source). The rules
// are applied here rather than left to the C library, so that every platform
// delivers the same bytes:
//   1. CR immediately followed by LF is delivered as one LF;
//   2. the byte 0x1A ends the input: neither it nor anything after it is
//      delivered;
//   3. every other byte, a lone CR included, is delivered unchanged.
//
// NextBlock() gives the bytes in order, a run at a time, then an empty run
// at the end of the input or at a read error, which readError() tells
// apart. The stream is read in fixed blocks, and the text-mode rules are
// applied to a whole block at once. A stage walks each run
// with a local pointer, which the compiler keeps in a register: a byte then
// costs a pointer comparison, not a call into the C library. Nothing is read
// before the first NextBlock(); once the input has ended, it stays ended.
class ByteInput {
 public:
  static ByteInput Binary(std::FILE* file) { return ByteInput(file, false); }
  static ByteInput TextMode(std::FILE* file) { return ByteInput(file, true); }
  // The bytes `source` makes from `file` (which file() names). The stream's
  // own figures (bytesRead, readError, stopped) stay with the input that
  // the source reads.
  static ByteInput From(ByteSource& source, std::FILE* file) { return ByteInput(file, false, &source); }

  ByteInput(const ByteInput&) = delete;
  ByteInput& operator=(const ByteInput&) = delete;

  // The underlying stream; null when it could not be opened.
  std::FILE* file() const { return file_; }

  // The errno value of a read error that ended the input, or 0.
  int readError() const { return readError_; }

  // Makes the input end early, as at its end, once `stop(context)` returns
  // true; it is asked before each block is read. stopped() then tells.
  void StopWhen(bool (*stop)(const void* context), const void* context) {
    stop_ = stop;
    stopContext_ = context;
  }
  bool stopped() const { return stopped_; }

  // Bytes read from the stream so far, before the text-mode rules.
  long long bytesRead() const { return bytesRead_; }

  // After the input ended, reads the rest of the stream (as far as the stop
  // condition lets it) and returns the bytes that a 0x1A left out, which
  // that byte itself is not counted among.
  long long SkipRest();

  // Delivers the stream's bytes unchanged from the next block on: for a
  // stage that applies the text-mode rules to what it decodes.
  void ReadAsBinary() { textMode_ = false; }

  // Starts the input again at `position` of a stream that can seek there,
  // for a stage that reads part of its input twice (the byte count goes
  // back to what it was at `position`); false, with nothing changed, when
  // the stream cannot or the input ended with a read error or by the stop
  // condition.
  bool Restart(long position);

  // For a stage that reads the stream to its end as binary and finds the
  // text's end itself (an encoded 0x1A): the bytes that came after it, for
  // SkipRest() to return.
  void NoteBytesAfterCtrlZ(long long bytes) {
    afterCtrlZ_ = bytes;
    readAll_ = true;
  }

  ByteBlock NextBlock() {
    if (!Refill()) return {block_, block_};
    return {next_, end_};
  }

 private:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  ByteInput(std::FILE* file, bool textMode, ByteSource* source = nullptr)
      : file_(file), textMode_(textMode), source_(source) {}

  // Reads the next non-empty block into [next_, end_); false at the end.
  bool Refill();
  // Applies the text-mode rules to the block [next_, end_).
  void ApplyTextMode();

  // True when the stop condition holds; then the input ends.
  bool MustStop();

  std::FILE* file_;
  bool textMode_;
  ByteSource* source_;  // when set, the bytes come from it
  bool (*stop_)(const void*) = nullptr;
  const void* stopContext_ = nullptr;
  bool stopped_ = false;
  long long bytesRead_ = 0;
  long long afterCtrlZ_ = -1;  // bytes behind a 0x1A in its block; -1: no 0x1A
  bool ended_ = false;         // nothing more is read from the stream
  bool readAll_ = false;       // the stream's end was reached (for SkipRest)
  bool heldCr_ = false;        // the last block ended in a CR that an LF may follow
  int readError_ = 0;
  unsigned char* next_ = nullptr;
  unsigned char* end_ = nullptr;
  // Byte 0 is room for a held-back CR in front of the next block; behind a
  // full block lie the scratch bytes. All are set, so that reading scratch
  // bytes gives defined values.
  unsigned char block_[1 + kBlockSize + ByteBlock::kScratchBytes] = {};
};
