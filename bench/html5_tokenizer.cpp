// The HTML5 converter on three pages that load its tokenizer differently,
// each of at least PAGE_MB (20 by default), made in memory from the sample:
//
// - words between tags: the sample's chapters as <h2> and <p>, quotes and
//   dashes as named references (most bytes take the converter's runs of
//   text, which skip the tokenizer);
// - dense markup: every word of that page inside a <span> with a quoted
//   and an unquoted attribute, a numeric reference between words and a
//   comment after each paragraph (most bytes pass through the tag, the
//   attribute and the reference states one character at a time);
// - Cyrillic text: the first page with every letter a Cyrillic one (two
//   bytes of UTF-8 each, so every letter goes through the decoder and the
//   tokenizer's text state).
//
// Prints the converter's MB/s on each, the best of five runs, writing to
// /dev/null. The machine is shared: compare two builds by running them in
// turn, several times, and taking each one's best.
//
// usage: quillark_html5_tokenizer SAMPLE [PAGE_MB]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "builder/html5/html5_to_text.h"

namespace {

std::string Repeated(const std::string& body, long long bytes) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
      "<title>Alice</title></head><body>\n";
  while (static_cast<long long>(page.size()) < bytes) page += body;
  return page + "</body></html>\n";
}

std::string WordsBetweenTags(const std::vector<std::string>& chapters) {
  std::string body;
  for (const std::string& chapter : chapters) body += "<div class=\"chapter\">\n" + chapter + "</div>\n";
  return body;
}

// Every word of `html`'s text inside a span, a reference between words, a
// comment after each paragraph.
std::string DenseMarkup(const std::string& html) {
  std::string dense;
  bool inTag = false, inWord = false;
  for (char c : html) {
    const bool wordByte = !inTag && c != '<' && c != ' ' && c != '\n';
    if (inWord && !wordByte) dense += "</span>";
    if (!inWord && wordByte) dense += "<span class=\"w x\" data-n=7>";
    inWord = wordByte;
    if (c == ' ' && !inTag) dense += "&#32;";
    else dense += c;
    if (c == '<') inTag = true;
    if (c == '>') {
      inTag = false;
      if (dense.compare(dense.size() - 4, 4, "</p>") == 0) dense += "<!-- paragraph end -->";
    }
  }
  return dense;
}

// `html` with each ASCII letter of its text a Cyrillic letter in UTF-8.
std::string CyrillicText(const std::string& html) {
  std::string text;
  bool inTag = false, inReference = false;
  for (char c : html) {
    if (c == '<') inTag = true;
    if (c == '&') inReference = true;
    const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    if (inTag || inReference || !letter) {
      text += c;
    } else {
      const int code = 0x430 + ((c | 0x20) - 'a');  // а б в ...
      text += static_cast<char>(0xC0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3F));
    }
    if (c == '>') inTag = false;
    if (c == ';') inReference = false;
  }
  return text;
}

void Convert(const std::string& page, std::FILE* sink) {
  Html5Converter converter(sink);
  converter.BeginDocument();
  const auto* bytes = reinterpret_cast<const unsigned char*>(page.data());
  for (std::size_t at = 0; at < page.size(); at += 65536) {
    converter.Write(bytes + at, std::min<std::size_t>(65536, page.size() - at));
  }
  converter.EndDocument();
  converter.Finish();
}

void Report(const char* what, const std::string& page, std::FILE* sink) {
  double best = 0;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    Convert(page, sink);
    const double seconds = SecondsSince(start);
    if (run == 0 || seconds < best) best = seconds;
  }
  ReportThroughput(what, static_cast<long long>(page.size()), best);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SAMPLE [PAGE_MB]\n", argv[0]);
    return 2;
  }
  const long long bytes = static_cast<long long>((argc > 2 ? std::atof(argv[2]) : 20) * kMegabyte);
  const std::string words = WordsBetweenTags(SampleHtmlChapters(argv[1]));
  std::FILE* sink = std::fopen("/dev/null", "wb");
  if (sink == nullptr) {
    std::perror("/dev/null");
    return 1;
  }
  std::printf("The HTML5 converter on pages of %.0f MB (best of 5):\n", bytes / kMegabyte);
  Report("words between tags", Repeated(words, bytes), sink);
  Report("dense markup", Repeated(DenseMarkup(words), bytes), sink);
  Report("Cyrillic text", Repeated(CyrillicText(words), bytes), sink);
  std::fclose(sink);
  return 0;
}
