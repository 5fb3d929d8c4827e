// Build step: lays out the reader image from the linked reader code, the
// boot logo and the font, and writes it as a binary; the build embeds that
// in the builder as the ReaderImage constant (cmake/embed_reader_image.cmake).
//
// Usage: assemble_reader_image CODE.bin CODE.sym LOGO.hex OUT.bin

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "reader/font/glyph_strip.h"
#include "reader/image/image_inputs.h"
#include "reader/image/image_layout.h"
#include "reader/image/lz77.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s CODE.bin CODE.sym LOGO.hex OUT.bin\n", argv[0]);
    return 2;
  }
  try {
    ImageParts parts;
    const std::string code = ReadFile(argv[1]);
    parts.code.bytes.assign(code.begin(), code.end());
    const std::string symbols = ReadFile(argv[2]);
    parts.code.irqHandler = FindSymbolAddress(symbols, "IrqHandler");
    parts.code.mainLoopSetup = FindSymbolAddress(symbols, "MainLoopSetup");
    parts.logo = ParseLogoHex(ReadFile(argv[3]));
    parts.compressedFont = Lz77Compress(MakeGlyphStrip());
    parts.palette = ReaderPaletteColours();

    ImageLayout layout;
    const std::vector<std::uint8_t> image = AssembleReaderImage(parts, &layout);
    WriteFile(argv[4], std::string(image.begin(), image.end()));
    std::printf(
        "reader image: code %zu bytes, font %zu bytes at 0x%04zX to 0x%04zX, %zu bytes free before 0x%04zX\n",
        parts.code.bytes.size(), parts.compressedFont.size(), layout.font, layout.fontEnd,
        kSaveTypeIdOffset - layout.fontEnd, kSaveTypeIdOffset);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assemble_reader_image: %s\n", e.what());
    return 1;
  }
  return 0;
}
