// Draws the reader font for people to look at: the strip as it lies in
// memory, a chart of all 224 glyphs, a page of a book as the console
// shows it (glyph columns copied edge to edge, 12-row lines, 13 lines on the
// 240 x 160 screen), and charts of the glyphs beyond Windows-1252 that a
// book's own set draws from (Latin, Vietnamese, Greek, Cyrillic), all
// enlarged.
// Writes PPM files; make_pictures.sh turns them into the committed PNGs.
//
// Usage: font_pictures BOOK.txt OUTDIR

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "reader/font/font_repertoire.h"
#include "reader/font/glyph_strip.h"

namespace {

struct Picture {
  int width, height;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB
  Picture(int w, int h, std::uint32_t fill) : width(w), height(h), pixels(w * h, fill) {}
  void Set(int x, int y, std::uint32_t rgb) { pixels[y * width + x] = rgb; }
};

std::uint32_t Rgb(std::uint16_t bgr555) {
  auto level = [](int c) { return static_cast<std::uint32_t>((c << 3) | (c >> 2)); };
  return level(bgr555 & 31) << 16 | level((bgr555 >> 5) & 31) << 8 | level((bgr555 >> 10) & 31);
}

bool WriteEnlarged(const Picture& p, int scale, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << p.width * scale << ' ' << p.height * scale << "\n255\n";
  for (int y = 0; y < p.height * scale; ++y) {
    for (int x = 0; x < p.width * scale; ++x) {
      const std::uint32_t c = p.pixels[(y / scale) * p.width + x / scale];
      const char rgb[3] = {static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c)};
      out.write(rgb, 3);
    }
  }
  return static_cast<bool>(out);
}

// Draws code `c` with its top-left pixel at (x, y), the way the reader does.
int DrawGlyph(Picture& p, int x, int y, unsigned char c, const std::vector<std::uint8_t>& strip,
              const std::array<std::uint16_t, kPaletteColours>& palette) {
  const int g = c - kFirstGlyphCode;
  const int first = GlyphColumnOffsets()[g];
  for (int col = 0; col < kGlyphWidths[g]; ++col) {
    for (int row = 0; row < static_cast<int>(kGlyphRows); ++row) {
      if (x + col < p.width) p.Set(x + col, y + row, Rgb(palette[strip[(first + col) * kGlyphRows + row]]));
    }
  }
  return kGlyphWidths[g];
}

int TextWidth(const std::string& text) {
  int width = 0;
  for (unsigned char c : text) width += c >= kFirstGlyphCode ? kGlyphWidths[c - kFirstGlyphCode] : 0;
  return width;
}

// The opening paragraphs of the book, their hard line breaks joined,
// wrapped at spaces to lines narrower than the screen.
std::vector<std::string> PageLines(const std::string& book, std::size_t count) {
  std::vector<std::string> paragraphs(1);
  std::istringstream lines(book.substr(book.find("Alice was beginning")));
  std::string line;
  while (std::getline(lines, line) && paragraphs.size() < 6) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(' ') == std::string::npos) {
      if (!paragraphs.back().empty()) paragraphs.emplace_back();
      continue;
    }
    if (!paragraphs.back().empty()) paragraphs.back() += ' ';
    paragraphs.back() += line.substr(line.find_first_not_of(' '));
  }
  std::vector<std::string> out;
  for (const std::string& paragraph : paragraphs) {
    std::istringstream words(paragraph);
    std::string word, current;
    while (words >> word) {
      const std::string candidate = current.empty() ? word : current + ' ' + word;
      if (TextWidth(candidate) < 240) {
        current = candidate;
      } else {
        out.push_back(current);
        current = word;
      }
    }
    out.push_back(current);
    out.emplace_back();
  }
  out.resize(count);
  return out;
}

// A chart of the repertoire's glyphs from `first` to `last`, 16 a row, laid
// out as the Windows-1252 chart.
Picture RepertoireChart(char32_t first, char32_t last, const std::array<std::uint16_t, kPaletteColours>& palette) {
  std::vector<GlyphArt> glyphs;
  for (char32_t c : RepertoireCharacters()) {
    if (c >= first && c <= last) glyphs.push_back(RepertoireGlyph(c));
  }
  constexpr int kCell = 16, kRowHeight = 14;
  const int rows = static_cast<int>((glyphs.size() + 15) / 16);
  Picture chart(16 * kCell + 1, rows * kRowHeight + 1, 0x808080);
  // In strips of up to 224 glyphs, as the console would lay them out.
  for (std::size_t base = 0; base < glyphs.size(); base += kGlyphCount) {
    std::array<GlyphArt, kGlyphCount> set{};
    for (std::size_t g = 0; g < kGlyphCount && base + g < glyphs.size(); ++g) set[g] = glyphs[base + g];
    const std::vector<std::uint8_t> strip = MakeGlyphStrip(set);
    int column = 0;
    for (std::size_t g = 0; g < kGlyphCount && base + g < glyphs.size(); ++g) {
      const int i = static_cast<int>(base + g);
      const int x = 1 + (i % 16) * kCell, y = 1 + (i / 16) * kRowHeight;
      for (int yy = 0; yy < kRowHeight - 1; ++yy)
        for (int xx = 0; xx < kCell - 1; ++xx) chart.Set(x + xx, y + yy, 0xC8D8E8);
      for (int col = 0; col < set[g].width; ++col, ++column)
        for (int row = 0; row < static_cast<int>(kGlyphRows); ++row)
          chart.Set(x + col, y + row, Rgb(palette[strip[column * kGlyphRows + row]]));
    }
  }
  return chart;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s BOOK.txt OUTDIR\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string book(std::istreambuf_iterator<char>(in), {});
  if (book.find("Alice was beginning") == std::string::npos) {
    std::fprintf(stderr, "%s: not the sample book\n", argv[1]);
    return 1;
  }
  const std::string outDir = argv[2];
  const auto strip = MakeGlyphStrip();
  const auto palette = ReaderPaletteColours();

  // Strip: its 1296 columns in four bands of 324, one above the other.
  constexpr int kBand = 324, kBands = kStripColumns / kBand;
  Picture stripPicture(kBand, kBands * (kGlyphRows + 2), 0x808080);
  for (int column = 0; column < static_cast<int>(kStripColumns); ++column) {
    for (int row = 0; row < static_cast<int>(kGlyphRows); ++row) {
      stripPicture.Set(column % kBand, (column / kBand) * (kGlyphRows + 2) + 1 + row,
                       Rgb(palette[strip[column * kGlyphRows + row]]));
    }
  }

  // Chart: 16 glyphs a row, code 0x20 top left; the grey beside each glyph
  // is outside its width.
  constexpr int kCell = 16, kRowHeight = 14;
  Picture chart(16 * kCell + 1, 14 * kRowHeight + 1, 0x808080);
  for (int g = 0; g < kGlyphCount; ++g) {
    const int x = 1 + (g % 16) * kCell, y = 1 + (g / 16) * kRowHeight;
    for (int yy = 0; yy < kRowHeight - 1; ++yy)
      for (int xx = 0; xx < kCell - 1; ++xx) chart.Set(x + xx, y + yy, 0xC8D8E8);
    DrawGlyph(chart, x, y, static_cast<unsigned char>(kFirstGlyphCode + g), strip, palette);
  }

  // The page: 13 lines of 12 rows from the top-left corner; rows 156 to 159 stay blank.
  Picture page(240, 160, Rgb(palette[0]));
  const auto lines = PageLines(book, 13);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    int x = 0;
    for (unsigned char c : lines[k]) x += DrawGlyph(page, x, static_cast<int>(12 * k), c, strip, palette);
  }

  const bool ok =
      WriteEnlarged(stripPicture, 3, outDir + "/font_strip.ppm") &&
      WriteEnlarged(chart, 4, outDir + "/font_chart.ppm") && WriteEnlarged(page, 3, outDir + "/font_page.ppm") &&
      WriteEnlarged(RepertoireChart(0x0100, 0x024F, palette), 4, outDir + "/repertoire_latin.ppm") &&
      WriteEnlarged(RepertoireChart(0x1E00, 0x1EFF, palette), 4, outDir + "/repertoire_vietnamese.ppm") &&
      WriteEnlarged(RepertoireChart(0x0370, 0x03FF, palette), 4, outDir + "/repertoire_greek.ppm") &&
      WriteEnlarged(RepertoireChart(0x0400, 0x052F, palette), 4, outDir + "/repertoire_cyrillic.ppm");
  if (!ok) std::fprintf(stderr, "cannot write the pictures in %s\n", outDir.c_str());
  return ok ? 0 : 1;
}
