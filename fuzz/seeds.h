// Starting inputs for the fuzz targets, made at run time from the sample
// book and a few hostile shapes, so that no large file is kept in the tree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The seeds for one target: "decode_text" (whose first byte picks the
// encoding), "html_to_text", "html5_to_text", "epub_container",
// "unwrap_text", "wrap_text", "build_rom" (whose first byte is the build
// flags) or "preview_book" (whole book files: the reader image, a text, a
// NUL). `sample` is the sample
// book's bytes.
std::vector<std::string> FuzzSeeds(std::string_view target, const std::string& sample);

// Markup fragments worth combining, for the fuzzer's dictionary.
std::vector<std::string> HtmlTokens();

// The sample book's bytes, from the path the build gives.
std::string SampleBook();
