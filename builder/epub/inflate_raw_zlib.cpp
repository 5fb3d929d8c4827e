/*
 * Inflates with zlib into a buffer already of the expected size, accepts the result only if the
 * stream ends exactly there, and passes checksums to zlib's own crc32.
 */
#include "builder/epub/inflate_raw.h"

#include <zlib.h>

#include <climits>

bool InflateRaw(const unsigned char* data, std::size_t size, std::size_t expectedSize, std::string& out) {
  if (size > UINT_MAX || expectedSize > UINT_MAX) return false;
  out.assign(expectedSize, '\0');
  z_stream stream{};
  // Negative window bits tell zlib to expect raw DEFLATE, with no header or trailer around it.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  stream.next_in = const_cast<unsigned char*>(data);
  stream.avail_in = static_cast<unsigned>(size);
  // One byte of room beyond the expected size shows a stream that is longer.
  unsigned char spare;
  stream.next_out = expectedSize > 0 ? reinterpret_cast<unsigned char*>(&out[0]) : &spare;
  stream.avail_out = static_cast<unsigned>(expectedSize);
  int status = inflate(&stream, Z_FINISH);
  // A full buffer without the stream's end means more output or cut-off input. With expectedSize
  // 5, a 6-byte stream fills the spare byte too and fails, even if it ends there.
  if (status == Z_BUF_ERROR && stream.avail_out == 0) {
    stream.next_out = &spare;
    stream.avail_out = 1;
    status = inflate(&stream, Z_FINISH);
    if (stream.avail_out == 0) status = Z_DATA_ERROR;  // more than expected
  }
  bool complete = status == Z_STREAM_END && stream.total_out == expectedSize;
  inflateEnd(&stream);
  if (!complete) out.clear();
  return complete;
}

std::uint32_t Crc32(const void* bytes, std::size_t count, std::uint32_t crc) {
  // zlib's takes an unsigned count: larger runs go in pieces.
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  uLong value = crc;
  while (count > 0) {
    unsigned piece = count > UINT_MAX ? UINT_MAX : static_cast<unsigned>(count);
    value = crc32(value, p, piece);
    p += piece;
    count -= piece;
  }
  return static_cast<std::uint32_t>(value);
}
