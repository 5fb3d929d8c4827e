// The character sets made for books: the size of each set's compressed
// font against the room the reader image has for it, and the time of
// `quillark build` for a book in a set of its own against a Windows-1252
// book of the same size (target: at most 1.1 times).
//
// The sets: those of the Russian and Greek samples, and the fullest set of
// each script (every letter of the repertoire it has, as a book using them
// all would get), which compress worst.
//
// usage: quillark_charset_builds SAMPLES_DIR WORKDIR QUILLARK [MB]

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/fullest_sets.h"
#include "builder/charset/book_charset.h"
#include "builder/charset/book_font.h"
#include "builder/charset/scripts.h"
#include "builder/charset/text_decoder.h"
#include "reader/font/font_repertoire.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::exit(1);
  }
  return std::string(std::istreambuf_iterator<char>(in), {});
}

CharacterCounts CountsOf(const std::string& utf8) {
  CharacterCounts counts;
  TextDecoder decoder(TextEncoding::Utf8);
  decoder.Decode(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), [&](char32_t c) {
    if (c >= 0x80) counts.Add(c);
  });
  return counts;
}

void ReportSet(const char* name, const CharacterCounts& counts) {
  const BookCharset charset = ChooseBookCharset(counts);
  int held = 0;
  for (char32_t c : charset.characters()) held += c != 0 && Windows1252Code(c) == 0;
  const BookFont font = MakeBookFont(charset);
  std::printf("  %-26s %-22s %3d letters beyond Windows-1252, %4zu of 1296 columns, font %4zu of %zu bytes\n",
              name, charset.Name().c_str(), held, font.columns, font.compressed.size(), FontRoom());
}

double TimeBuild(const std::string& quillark, const std::string& book, const std::string& dir) {
  const std::string command =
      "'" + quillark + "' build '" + book + "' --unwrap -o '" + dir + "/bench-charset.gba' > /dev/null 2>&1";
  return BestOf([&] {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "%s failed\n", command.c_str());
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s SAMPLES_DIR WORKDIR QUILLARK [MB]\n", argv[0]);
    return 2;
  }
  const std::string samples = argv[1], dir = argv[2], quillark = argv[3];
  const long long megabytes = argc > 4 ? std::atoll(argv[4]) : 20;
  const std::string russian = ReadFile(samples + "/russian.txt");
  const std::string greek = ReadFile(samples + "/greek.txt");

  std::printf("Sets and their fonts (the Windows-1252 font: 1292 columns)\n");
  ReportSet("samples/russian.txt", CountsOf(russian));
  ReportSet("samples/greek.txt", CountsOf(greek));
  ReportSet("every Cyrillic letter", EveryLetterOf(Script::Cyrillic));
  ReportSet("every Greek letter", EveryLetterOf(Script::Greek));
  ReportSet("every Latin letter", EveryLetterOf(Script::Latin));

  // A Windows-1252 book in UTF-8 (French, with accents, quotes and dashes)
  // against the samples, each repeated to the same size.
  const std::string french =
      "\xC2\xAB Le caf\xC3\xA9 \xC3\xA9tait br\xC3\xBBlant \xE2\x80\x94 na\xC3\xAFvement, "
      "nous l'avons bu d'un trait \xC2\xBB, dit l'a\xC3\xAF"
      "eul en riant. O\xC3\xB9 \xC3\xA9tiez-vous "
      "donc, \xC3\xA0 No\xC3\xAB"
      "l ? \xC3\x87\xC3\xA0 et l\xC3\xA0, sous les ch\xC3\xA2taigniers.\n\n";
  std::printf("quillark build --unwrap, best of three, books of %lld MB\n", megabytes);
  const long long size = megabytes * static_cast<long long>(kMegabyte);
  const std::string latin = dir + "/bench-french.txt";
  const long long latinBytes = WriteRepeatedText(french, latin, size);
  const double latinSeconds = TimeBuild(quillark, latin, dir);
  ReportThroughput("Windows-1252 (French, UTF-8)", latinBytes, latinSeconds);
  // The same French in Windows-1252's own bytes, which the build copies.
  std::string frenchBytes;
  TextDecoder decoder(TextEncoding::Utf8);
  decoder.Decode(reinterpret_cast<const unsigned char*>(french.data()), french.size(),
                 [&](char32_t c) { frenchBytes += static_cast<char>(Windows1252Code(c)); });
  const std::string asBytes = dir + "/bench-french-1252.txt";
  const long long asBytesSize = WriteRepeatedText(frenchBytes, asBytes, size);
  const double asBytesSeconds = TimeBuild(quillark, asBytes, dir);
  ReportThroughput("Windows-1252 (French, its own bytes)", asBytesSize, asBytesSeconds);
  std::remove(asBytes.c_str());
  for (const auto& [name, text] :
       {std::pair<const char*, const std::string&>{"Cyrillic (Russian)", russian}, {"Greek", greek}}) {
    const std::string path = dir + "/bench-set.txt";
    const long long bytes = WriteRepeatedText(text, path, size);
    const double seconds = TimeBuild(quillark, path, dir);
    ReportThroughput(name, bytes, seconds);
    std::printf("  %s vs Windows-1252 in UTF-8: %.2fx the time (target <= 1.1); vs its own bytes: %.2fx\n", name,
                seconds / latinSeconds, seconds / asBytesSeconds);
    std::remove(path.c_str());
  }
  std::remove(latin.c_str());
  std::remove((dir + "/bench-charset.gba").c_str());
  return 0;
}
