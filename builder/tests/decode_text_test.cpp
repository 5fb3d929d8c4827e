#include "builder/decode/decode_text.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "builder/tests/stage_runner.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

std::string Decoded(const std::string& source, BuildFlags encoding, DecodeReport& report) {
  return RunStage([&](ByteInput& in, std::FILE* out) { return DecodeText(in, out, encoding, report); }, source,
                  true);
}

std::string Decoded(const std::string& source, BuildFlags encoding) {
  DecodeReport report;
  return Decoded(source, encoding, report);
}

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

std::string Utf16Le(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

std::string Utf16Be(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit >> 8);
    bytes += static_cast<char>(unit & 0xFF);
  }
  return bytes;
}

struct DetectCase {
  const char* what;
  std::string source;
  BuildFlags detected;
  std::string text;
};

TEST(DecodeTextTest, AutoDetection) {
  const DetectCase cases[] = {
      {"pure ASCII", "plain text\n", EncodingAsIs, "plain text\n"},
      {"empty", "", EncodingAsIs, ""},
      {"UTF-8 BOM", "\xEF\xBB\xBFLes Mis\xC3\xA9rables", EncodingUtf8, "Les Mis\xE9rables"},
      {"UTF-8 BOM alone, with invalid bytes after",
       "\xEF\xBB\xBF"
       "caf\xE9",
       EncodingUtf8, "caf?"},
      {"UTF-16LE BOM", Utf16Le(u"\uFEFFna\u00EFve \u201Cq\u201D\r\n"), EncodingUtf16Le, "na\xEFve \x93q\x94\n"},
      {"UTF-16BE BOM", Utf16Be(u"\uFEFFZo\u00EB\u2019s"), EncodingUtf16Be, "Zo\xEB\x92s"},
      {"valid UTF-8", "\xE2\x80\x9CWhat a pity,\xE2\x80\x9D said Madame", EncodingUtf8,
       "\x93What a pity,\x94 said Madame"},
      {"CRs inside long ASCII runs", "eight bytes or more\r\nand a lone\rCR \xE2\x80\x94 in runs\r\n",
       EncodingUtf8, "eight bytes or more\nand a lone\rCR \x97 in runs\n"},
      {"Windows-1252 lead-byte look-alikes", "caf\xE9 na\xEFve \xC9t\xE9 \xF4t\xE9", EncodingAsIs,
       "caf\xE9 na\xEFve \xC9t\xE9 \xF4t\xE9"},
      {"valid-looking pair first, invalid byte later", "\xC3\xA9 then caf\xE9", EncodingAsIs,
       "\xC3\xA9 then caf\xE9"},
      {"sequence cut off at the end", "ok \xE2\x80", EncodingAsIs, "ok \xE2\x80"},
      {"mostly UTF-8: a stray byte among a hundred sequences and more", Repeat("\xC3\xA9", 101) + "\xFF",
       EncodingUtf8, std::string(101, '\xE9') + "?"},
      {"one stray byte for every hundred sequences is not few", Repeat("\xC3\xA9", 100) + "\xFF", EncodingAsIs,
       Repeat("\xC3\xA9", 100) + "\xFF"},
      {"bytes behind a 0x1A are not judged", "\xC3\xA9\r\n\x1A\xE9\xFF", EncodingUtf8, "\xE9\n"},
      {"Windows-1252 keeps the text-mode rules", "a\r\nb\rc\x1Azz", EncodingAsIs, "a\nb\rc"},
  };
  for (const DetectCase& c : cases) {
    DecodeReport report;
    EXPECT_EQ(Decoded(c.source, EncodingAuto, report), c.text) << c.what;
    EXPECT_EQ(report.encoding, c.detected) << c.what;
  }
}

struct ExplicitCase {
  const char* what;
  BuildFlags encoding;
  std::string source;
  std::string text;
  long long withoutGlyph;
};

TEST(DecodeTextTest, ExplicitEncodings) {
  const ExplicitCase cases[] = {
      {"UTF-8 wins over the Windows-1252 guess", EncodingUtf8, "caf\xE9 ok", "caf? ok", 1},
      {"malformed UTF-8 keeps the text around it", EncodingUtf8, "a\xE2\x82z\x80\xF0\x9F\x98\x80!", "a?\?z?\?!",
       4},
      {"stand-ins and drops", EncodingUtf8, "\xEF\xAC\x81x \xE2\x88\x92 \xC5\x82\xC2\xAD\xE2\x80\x8B\xCC\x81",
       "fix - l", 0},
      {"Windows-1252 wins over the UTF-8 guess", EncodingWindows1252, "\xC3\xA9", "\xC3\xA9", 0},
      {"Latin-1 control codes have no glyph", EncodingLatin1, "\x93\xE9\xA0", "?\xE9\xA0", 1},
      {"UTF-16LE without BOM", EncodingUtf16Le, Utf16Le(u"\u0416\u00E9"), "?\xE9", 1},
      {"UTF-16BE read as LE", EncodingUtf16Le, Utf16Be(u"\uFEFFa"), "?\?", 2},
      // U+011A (bytes 1A 01) and U+0A0D (0D 0A) hold the bytes of Ctrl-Z and
      // CR LF without being them; U+000D U+000A is a line end.
      {"UTF-16 text-mode rules on characters", EncodingUtf16Le,
       Utf16Le(u"\u011A\u0A0D|\r\n|\r|\r\x1A"
               u"after"),
       "E?|\n|\r|\r", 1},
  };
  for (const ExplicitCase& c : cases) {
    DecodeReport report;
    EXPECT_EQ(Decoded(c.source, c.encoding, report), c.text) << c.what;
    EXPECT_EQ(report.charactersWithoutGlyph, c.withoutGlyph) << c.what;
  }
}

// The characters counted (for the shares of those without a glyph) are the
// source's, line ends included: a CR LF is two, written as one LF.
TEST(DecodeTextTest, CharactersCountEachOfALinesEnd) {
  DecodeReport report;
  EXPECT_EQ(Decoded("\xC3\xA9 eight bytes or more\r\nb\r\n\r\nand a lone\rCR \xE2\x80\x94 end\r\n", EncodingUtf8,
                    report),
            "\xE9 eight bytes or more\nb\n\nand a lone\rCR \x97 end\n");
  EXPECT_EQ(report.characters, 49);
}

TEST(DecodeTextTest, BytesAfterCtrlZ) {
  DecodeReport report;
  Decoded(
      "ab\x1A"
      "cde",
      EncodingAuto, report);
  EXPECT_EQ(report.bytesAfterCtrlZ, 3);
  Decoded(
      "\xC3\xA9\xE2\x1A"
      "cd",
      EncodingUtf8, report);
  EXPECT_EQ(report.bytesAfterCtrlZ, 2);
  EXPECT_EQ(Decoded("\xC3\xA9\xE2\x1A"
                    "cd",
                    EncodingUtf8),
            "\xE9?");
  Decoded(Utf16Le(u"\U0001F600a\x1A"
                  u"bc"),
          EncodingUtf16Le, report);
  EXPECT_EQ(report.bytesAfterCtrlZ, 4);
}

// The stream is read in 64 KiB blocks: a sequence, or a CR LF pair, split by
// a block's end decodes as if whole, and detection sees the whole file.
TEST(DecodeTextTest, SequencesAcrossTheBlockBoundary) {
  constexpr std::size_t kBlock = 64 * 1024;
  for (std::size_t before : {kBlock - 1, kBlock - 2, kBlock - 3}) {
    std::string source = std::string(before, 'a') + "\xF0\x9F\x98\x80\xE2\x80\x9C\r\n";
    std::string expected = std::string(before, 'a') + "?\x93\n";
    EXPECT_EQ(Decoded(source, EncodingAuto), expected) << before;
    EXPECT_EQ(Decoded(source, EncodingUtf8), expected) << before;
  }
  // Valid UTF-8 in the first block, a Windows-1252 byte in the third.
  std::string late = "\xE2\x80\x99" + std::string(2 * kBlock, 'b') + "caf\xE9";
  EXPECT_EQ(Decoded(late, EncodingAuto), late);
  // ASCII blocks, which become their text in place: a CR LF pair split by
  // the block's end, and one that ends the first block whole, a lone CR at
  // the end, CRs eight bytes apart and closer; Windows-1252 likewise.
  const std::string lines = "one\r\ntwo\rthree\r\r\nfour five six\r\nseven\r";
  for (std::size_t before : {kBlock - 1, kBlock - 2}) {
    std::string source = std::string(before, 'a') + "\r\n" + lines + "\r\nx";
    std::string expected = std::string(before, 'a') + "\n" + "one\ntwo\rthree\r\nfour five six\nseven\r\nx";
    EXPECT_EQ(Decoded(source, EncodingAuto), expected) << before;
    EXPECT_EQ(Decoded(source, EncodingWindows1252), expected) << before;
  }
  EXPECT_EQ(Decoded(std::string(kBlock - 1, 'a') + "\r", EncodingAuto), std::string(kBlock - 1, 'a') + "\r");
  // A UTF-16 CR LF whose LF starts the second block.
  std::u16string units = u"\uFEFF" + std::u16string(kBlock / 2 - 2, u'x') + u"\r\n";
  EXPECT_EQ(Decoded(Utf16Le(units), EncodingAuto), std::string(kBlock / 2 - 2, 'x') + "\n");
}

#if !defined(_WIN32)
// Runs DecodeText over a pipe fed by another thread: a stream that cannot
// be read twice.
std::string DecodedFromPipe(const std::string& source, BuildFlags encoding, DecodeReport& report) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    for (std::size_t at = 0; at < source.size();) {
      ssize_t n = write(fds[1], source.data() + at, source.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    close(fds[1]);
  });
  std::FILE* in = fdopen(fds[0], "rb");
  std::FILE* out = std::tmpfile();
  ByteInput bytes = ByteInput::TextMode(in);
  DecodeText(bytes, out, encoding, report);
  writer.join();
  std::string result = ContentOf(out);
  std::fclose(in);
  std::fclose(out);
  return result;
}

TEST(DecodeTextTest, PipeDecidesAsAFileDoes) {
  const std::string sources[] = {
      "ascii\r\n",
      "\xE2\x80\x9Cq\xE2\x80\x9D\r\n",
      "caf\xE9",
      Utf16Le(u"\uFEFFZo\u00EB\r\n"),
      std::string(200000, 'a') + "\xC3\xA9" + std::string(200000, 'b') + "\xE9",
      "ab\x1A"
      "cd",
  };
  for (const std::string& source : sources) {
    DecodeReport fromPipe;
    DecodeReport fromFile;
    EXPECT_EQ(DecodedFromPipe(source, EncodingAuto, fromPipe), Decoded(source, EncodingAuto, fromFile));
    EXPECT_EQ(fromPipe.encoding, fromFile.encoding);
    EXPECT_EQ(fromPipe.bytesAfterCtrlZ, fromFile.bytesAfterCtrlZ);
  }
}

// Past the look-ahead a pipe's verdict stands on what it has seen: a bad
// byte later in a UTF-8 book is one '?', not a reason to read it all as
// Windows-1252.
TEST(DecodeTextTest, PipeDecidesWithinTheLookAhead) {
  std::string source = "\xC3\xA9" + std::string(kDecodeLookAhead, 'a') + "\xE9";
  DecodeReport report;
  std::string text = DecodedFromPipe(source, EncodingAuto, report);
  EXPECT_EQ(report.encoding, EncodingUtf8);
  EXPECT_EQ(text, "\xE9" + std::string(kDecodeLookAhead, 'a') + "?");
}
#endif

TEST(DecodeTextTest, MissingStream) {
  std::FILE* out = std::tmpfile();
  ByteInput missing = ByteInput::TextMode(nullptr);
  DecodeReport report;
  EXPECT_EQ(DecodeText(missing, out, EncodingAuto, report), -1);
  std::FILE* in = StreamOf("x");
  ByteInput bytes = ByteInput::TextMode(in);
  EXPECT_EQ(DecodeText(bytes, nullptr, EncodingAuto, report), -1);
  std::fclose(in);
  std::fclose(out);
}

TEST(DecodeTextTest, EncodingNames) {
  EXPECT_EQ(EncodingFromName("auto"), EncodingAuto);
  EXPECT_EQ(EncodingFromName("UTF-8"), EncodingUtf8);
  EXPECT_EQ(EncodingFromName("utf-16le"), EncodingUtf16Le);
  EXPECT_EQ(EncodingFromName("utf-16be"), EncodingUtf16Be);
  EXPECT_EQ(EncodingFromName("windows-1252"), EncodingWindows1252);
  EXPECT_EQ(EncodingFromName("latin-1"), EncodingLatin1);
  EXPECT_EQ(EncodingFromName("utf-32"), -1);
  EXPECT_EQ(EncodingFromName(""), -1);
  EXPECT_STREQ(EncodingName(EncodingUtf16Be), "utf-16be");
}

}  // namespace
