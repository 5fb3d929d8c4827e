// The file a build writes its book into. A regular file, or a name not yet
// taken, gets the book through a temporary file beside it, which replaces
// it only once the last byte is written, flushed to the disk (fsync) and
// closed, its folder synced after the rename: a failed or
// interrupted build leaves the previous output exactly as it was, and two
// builds into one output leave one complete book. Anything else (a pipe, a
// device such as /dev/null or a console) is written directly. The
// temporary file's name holds this process's id, and opening an output
// removes such files in its folder whose process is gone (a killed build's).
#pragma once

#include <cstdio>
#include <string>

#include "files/stream_buffer.h"

// Flushes and closes a stream that was written to; returns the errno value
// of a failed write, flush or close, or 0.
int CloseWritten(std::FILE* file);

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { Abandon(); }

  // Opens the output `path` (an 8-bit string, UTF-8 on Windows). Returns 0
  // or the errno value of the failure; an existing file that may not be
  // written is refused (EACCES) as opening it would be.
  int Open(const char* path);

  // Writes into `stream`, which the caller owns and keeps open (standard
  // output); Commit() flushes it.
  void Use(std::FILE* stream);

  std::FILE* stream() const { return stream_; }

  // The temporary file, empty when the output is written directly.
  const std::string& temporaryPath() const { return temporary_; }

  // Flushes and closes the stream and moves the temporary file over the
  // output. Returns 0 or the errno value of the failure, after which the
  // temporary file is gone as after Abandon().
  int Commit();

  // Closes the stream and removes the temporary file, if any.
  void Abandon();

 private:
  int OpenStream(const char* path);
  int OpenTemporary(const std::string& target);

  StreamBuffer buffer_;  // before stream_, which is closed before it goes
  std::FILE* stream_ = nullptr;
  bool owned_ = false;     // stream_ is ours to close
  std::string target_;     // the file the temporary one replaces
  std::string temporary_;  // empty: written directly
  int tracked_ = -1;       // the temporary file's slot among the unfinished files
};
