#include "builder/build_rom.h"

#include <cerrno>
#include <cstdio>

#include "builder/byte_input.h"
#include "builder/html_to_text.h"
#include "builder/reader_image.h"
#include "builder/unwrap_text.h"
#include "builder/wrap_text.h"

namespace {

// An optional stage, which hands its text on through a temporary file.
struct TemporaryStage {
  BuildFlags flag;
  const char* label;
  const char* fileName;
  int (*run)(ByteInput& input, std::FILE* output);
  BuildResult failure;
};

const TemporaryStage kTemporaryStages[] = {
    {InputIsHtml, "TAGSTRIP\n", "tagstrip.tmp", HtmlToText, HtmlStageFailed},
    {UnwrapFirst, "UNWRAP\n", "unwrap.tmp", UnwrapText, UnwrapStageFailed},
};

BuildResult Fail(BuildFailure* failure, BuildResult result, const char* action, const char* path,
                 int systemError) {
  if (failure != nullptr) *failure = {action, path, systemError};
  return result;
}

// Closes a stream that was written to; returns the errno value of a failed
// write, flush or close, or 0.
int CloseWritten(std::FILE* file) {
  int error = 0;
  if (std::fflush(file) != 0 || std::ferror(file)) error = errno != 0 ? errno : EIO;
  if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  return error;
}

// The stream the next stage reads: the source (with text-mode rules) until
// a temporary stage has run, then that stage's file. Null when it could not
// be opened; `openError` then says why.
struct CurrentInput {
  std::FILE* file;
  const char* path;
  bool isSource;
  int openError;

  ByteInput Bytes() const { return isSource ? ByteInput::TextMode(file) : ByteInput::Binary(file); }
  void Close() {
    if (file != nullptr) std::fclose(file);
    file = nullptr;
  }
};

}  // namespace

BuildResult BuildRom(const char* sourcePath, const char* outputPath, BuildFlags flags,
                     BuildFailure* failure) {
  errno = 0;
  CurrentInput input{std::fopen(sourcePath, "rb"), sourcePath, true, 0};
  if (input.file == nullptr) return Fail(failure, SourceOpenFailed, "open", sourcePath, errno);

  for (const TemporaryStage& stage : kTemporaryStages) {
    if ((flags & stage.flag) == 0) continue;
    std::fputs(stage.label, stderr);
    std::FILE* temporary = std::fopen(stage.fileName, "wb");
    int createError = errno;
    ByteInput bytes = input.Bytes();
    if (stage.run(bytes, temporary) != 0) {
      // A stream was missing: this stage's file or the previous one's.
      bool inputMissing = input.file == nullptr;
      input.Close();
      if (temporary != nullptr) std::fclose(temporary);
      return inputMissing ? Fail(failure, stage.failure, "reopen", input.path, input.openError)
                          : Fail(failure, stage.failure, "create", stage.fileName, createError);
    }
    input.Close();
    int writeError = CloseWritten(temporary);
    if (bytes.readError() != 0 || writeError != 0) {
      std::remove(stage.fileName);  // incomplete: as if this stage never ran
      return bytes.readError() != 0
                 ? Fail(failure, WriteOrReadFailed, "read", input.path, bytes.readError())
                 : Fail(failure, WriteOrReadFailed, "write", stage.fileName, writeError);
    }
    input = {std::fopen(stage.fileName, "rb"), stage.fileName, false, 0};
    input.openError = errno;
  }

  std::FILE* output = std::fopen(outputPath, "wb");
  if (output == nullptr) {
    int createError = errno;
    input.Close();
    return Fail(failure, OutputOpenFailed, "create", outputPath, createError);
  }
  WriteBytes(ReaderImage, kReaderImageSize, output);

  std::fputs("WRAP\n", stderr);
  ByteInput bytes = input.Bytes();
  if (WrapText(bytes, output, kScreenLineLimit) != 0) {
    CloseWritten(output);
    return Fail(failure, WrapStageFailed, "reopen", input.path, input.openError);
  }
  input.Close();
  if (bytes.readError() != 0) {
    // No end marker: the reader must not take the text for complete.
    CloseWritten(output);
    return Fail(failure, WriteOrReadFailed, "read", input.path, bytes.readError());
  }
  WriteByte('\0', output);
  if (int writeError = CloseWritten(output)) {
    return Fail(failure, WriteOrReadFailed, "write", outputPath, writeError);
  }

  for (const TemporaryStage& stage : kTemporaryStages) std::remove(stage.fileName);
  return BuildOk;
}

BuildResult BuildRom(const char* sourcePath, const char* outputPath, BuildFlags flags) {
  return BuildRom(sourcePath, outputPath, flags, nullptr);
}
