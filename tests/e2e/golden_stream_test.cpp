// The PCL streams of two documents, each in vector and in raster render mode, byte for byte
// against streams kept in tests/e2e/golden/: the sample application's built-in document and a
// few pages of plain text in the monospaced face (with blank lines and short and long lines,
// so blank rows, blank bands and every compression choice occur). Faster drawing and page
// output must not change one byte of what the printer gets; a change that means to alter the
// stream writes the new streams with VARKO_UPDATE_GOLDEN=1 set and commits them with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e_page.h"

namespace {

// Three pages of text from a fixed sequence of words: lines of 2 to 14 words cut at 78
// columns, every thirteenth line blank, a form feed after each page.
std::string TextDocument() {
  static const char *kWords[] = {"the",     "quick",   "brown", "fox",    "jumps", "over",   "lazy",
                                 "dog",     "pack",    "my",    "box",    "with",  "five",   "dozen",
                                 "liquor",  "jugs",    "PCL",   "raster", "band",  "vector", "page",
                                 "Printer", "driver,", "0123",  "4567.",  "{x}",   "#&%",    "W"};
  uint32_t state = 12345;
  auto next = [&state](uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  std::string text;
  for (int page = 0; page < 3; ++page) {
    for (int line = 0; line < 60; ++line) {
      std::string s;
      if (line % 13 != 5) {
        const uint32_t words = 2 + next(13);
        for (uint32_t w = 0; w < words; ++w) {
          if (w) s += ' ';
          s += kWords[next(sizeof kWords / sizeof kWords[0])];
        }
        if (s.size() > 78) s.resize(78);
      }
      text += s + '\n';
    }
    text += '\f';
  }
  return text;
}

struct Case {
  const char *name;  // the golden file is tests/e2e/golden/<name>.prn
  bool sample;
  int graphicsMode;  // 0: raster render mode, 1: HP-GL/2 vector
};

class GoldenStream : public e2etest::PrinterTest, public ::testing::WithParamInterface<Case> {};

std::string Describe(const std::string &got, const std::string &want) {
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  std::ostringstream o;
  o << got.size() << " bytes against " << want.size() << " kept; first difference at byte " << at;
  return o.str();
}

TEST_P(GoldenStream, SameBytesAsKept) {
  const Case &c = GetParam();
  printdoc::Options o;
  o.output = root() + "/" + c.name + ".prn";
  o.settings.push_back({"iGraphicsMode", c.graphicsMode});
  if (c.sample) {
    o.sample = true;
  } else {
    const std::string file = root() + "/text.txt";
    std::ofstream(file, std::ios::binary) << TextDocument();
    o.files = {file};
  }
  printdoc::Result r;
  std::string error;
  ASSERT_TRUE(printdoc::Print(o, &r, &error)) << error;
  const std::string got = e2etest::ReadFile(o.output);
  ASSERT_FALSE(got.empty());
  const std::string golden = std::string(VARKO_GOLDEN_DIR) + "/" + c.name + ".prn";
  if (const char *u = std::getenv("VARKO_UPDATE_GOLDEN"); u && *u == '1') {
    std::ofstream(golden, std::ios::binary) << got;
    GTEST_SKIP() << "wrote " << golden;
  }
  const std::string want = e2etest::ReadFile(golden);
  ASSERT_FALSE(want.empty()) << "no kept stream at " << golden;
  if (got != want) {
    // The stream as printed, beside the test's binary, for a closer look.
    const std::string mine = std::string(VARKO_TEST_BIN_DIR) + "/" + c.name + ".prn";
    std::ofstream(mine, std::ios::binary) << got;
    FAIL() << c.name << ": " << Describe(got, want) << " (written to " << mine << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, GoldenStream,
                         ::testing::Values(Case{"sample_vector", true, 1}, Case{"sample_raster", true, 0},
                                           Case{"text_vector", false, 1}, Case{"text_raster", false, 0}),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

}  // namespace
