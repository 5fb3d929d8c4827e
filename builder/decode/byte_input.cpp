#include "builder/decode/byte_input.h"

#include <cerrno>
#include <cstring>

namespace {
constexpr unsigned char kCr = '\r';
constexpr unsigned char kLf = '\n';
constexpr unsigned char kCtrlZ = 0x1A;  // ends a text file
}  // namespace

bool ByteInput::MustStop() {
  if (stop_ != nullptr && stop_(stopContext_)) stopped_ = true;
  return stopped_;
}

bool ByteInput::Refill() {
  if (source_ != nullptr) {
    if (ended_) return false;
    ByteBlock block = source_->Next();
    next_ = block.begin();
    end_ = block.end();
    ended_ = block.empty();
    return !ended_;
  }
  while (!ended_ && file_ != nullptr) {
    if (MustStop()) {
      ended_ = true;
      break;
    }
    next_ = block_ + 1;
    if (heldCr_) {
      *--next_ = kCr;
      heldCr_ = false;
    }
    std::size_t count = std::fread(block_ + 1, 1, kBlockSize, file_);
    bytesRead_ += static_cast<long long>(count);
    // fread comes back short only at the end of the stream or on an error.
    if (count < kBlockSize) {
      ended_ = true;
      if (std::ferror(file_)) readError_ = errno != 0 ? errno : EIO;
    }
    end_ = block_ + 1 + count;
    if (textMode_) ApplyTextMode();
    if (next_ != end_) return true;
  }
  return false;
}

void ByteInput::ApplyTextMode() {
  if (void* ctrlZ = std::memchr(next_, kCtrlZ, end_ - next_)) {
    afterCtrlZ_ = end_ - static_cast<unsigned char*>(ctrlZ) - 1;
    end_ = static_cast<unsigned char*>(ctrlZ);
    // A short block was the stream's last; after a full one, SkipRest()
    // reads on.
    readAll_ = ended_;
    ended_ = true;
  }
  // Drop the CR of every CR LF pair, moving the bytes between pairs down.
  unsigned char* out = next_;
  unsigned char* in = next_;
  while (unsigned char* cr = static_cast<unsigned char*>(std::memchr(in, kCr, end_ - in))) {
    bool pair = cr + 1 < end_ && cr[1] == kLf;
    unsigned char* keepEnd = pair ? cr : cr + 1;
    std::memmove(out, in, keepEnd - in);
    out += keepEnd - in;
    in = cr + 1;
  }
  std::memmove(out, in, end_ - in);
  end_ = out + (end_ - in);
  // A CR at the end of the block may be the first half of a CR LF pair that
  // the next block completes.
  if (!ended_ && end_ != next_ && end_[-1] == kCr) {
    heldCr_ = true;
    --end_;
  }
}

long long ByteInput::SkipRest() {
  if (afterCtrlZ_ < 0) return 0;
  while (!readAll_ && file_ != nullptr && !MustStop()) {
    std::size_t count = std::fread(block_ + 1, 1, kBlockSize, file_);
    bytesRead_ += static_cast<long long>(count);
    afterCtrlZ_ += static_cast<long long>(count);
    if (count < kBlockSize) readAll_ = true;
  }
  return afterCtrlZ_;
}

bool ByteInput::Restart(long position) {
  if (file_ == nullptr || readError_ != 0 || stopped_) return false;
  long now = std::ftell(file_);
  if (now < 0 || std::fseek(file_, position, SEEK_SET) != 0) return false;
  ended_ = false;
  readAll_ = false;
  heldCr_ = false;
  bytesRead_ -= now - position;
  afterCtrlZ_ = -1;
  next_ = end_ = nullptr;
  return true;
}
