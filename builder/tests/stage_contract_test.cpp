// What every text stage promises about its streams: with either one missing
// it returns -1 at once, reading and writing nothing.
#include <gtest/gtest.h>

#include <cstdio>

#include "builder/html/html_to_text.h"
#include "builder/tests/stage_runner.h"
#include "builder/text/unwrap_text.h"
#include "builder/text/wrap_text.h"

namespace {

struct Stage {
  const char* name;
  int (*run)(std::FILE* in, std::FILE* out);
};

const Stage kStages[] = {
    {"HtmlToText", [](std::FILE* in, std::FILE* out) { return HtmlToText(in, out); }},
    {"UnwrapText", [](std::FILE* in, std::FILE* out) { return UnwrapText(in, out); }},
    {"WrapText", [](std::FILE* in, std::FILE* out) { return WrapText(in, out, 240); }},
};

TEST(StageContract, MissingStreamReadsAndWritesNothing) {
  for (const Stage& stage : kStages) {
    std::FILE* in = StreamOf("<b>a\nb");
    std::FILE* out = std::tmpfile();
    EXPECT_EQ(stage.run(nullptr, out), -1) << stage.name;
    EXPECT_EQ(stage.run(in, nullptr), -1) << stage.name;
    EXPECT_EQ(std::ftell(in), 0) << stage.name;
    EXPECT_EQ(ContentOf(out), "") << stage.name;
    std::fclose(in);
    std::fclose(out);
  }
}

}  // namespace
