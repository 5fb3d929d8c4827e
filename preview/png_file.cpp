#include "preview/png_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/output_file.h"

// The encoder is compiled here, private to this file; writes go through
// our own stream so that every step is checked.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

void Append(void* context, void* data, int size) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(context);
  bytes->insert(bytes->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

}  // namespace

bool WritePngFile(const std::string& path, const Picture& picture, std::string& why, std::FILE* stream) {
  std::vector<unsigned char> png;
  if (picture.width <= 0 || picture.height <= 0 ||
      !stbi_write_png_to_func(Append, &png, picture.width, picture.height, 3, picture.rgb.data(),
                              picture.width * 3)) {
    why = "the picture cannot be encoded (out of memory?)";
    return false;
  }
  // Written as a build writes its book: through a temporary file beside
  // `path` that replaces it once complete (a device directly). A failed
  // write shows in Commit, which checks the stream.
  OutputFile output;
  int error = 0;
  if (stream != nullptr) {
    output.Use(stream);
  } else {
    error = output.Open(path.c_str());
  }
  if (error == 0) {
    std::fwrite(png.data(), 1, png.size(), output.stream());
    error = output.Commit();
  }
  if (error != 0) {
    why = std::strerror(error);
    return false;
  }
  return true;
}
