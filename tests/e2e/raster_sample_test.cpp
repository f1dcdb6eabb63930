// The sample application's built-in document printed in raster render mode through the whole
// stack: every page of the port file is PCL raster graphics inside the page's own framing (no
// HP-GL/2, no text), and each page's raster decodes to exactly the bitmap the platform's GDI
// draws for the same page on a 1-bpp bitmap of the printable area at the printer's
// resolution.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_page.h"
#include "pcl_raster_decode.h"
#include "pcl_tokens.h"

namespace {

using pcltok::Kind;
using pcltok::Token;

struct PageCaps {
  int dpi = 0;
  int cx = 0, cy = 0;  // printable area in device pixels
};

// The raster commands a raster page may carry: raster width, start and end of raster
// graphics, compression method and row transfers, the cursor, the ink's pattern selection and
// the logical operation the band sets.
bool IsRasterCommand(const std::string &t) {
  static const char *kPrefixes[] = {"\x1b*r", "\x1b*b", "\x1b*p", "\x1b*v", "\x1b*c", "\x1b*l"};
  for (const char *p : kPrefixes)
    if (t.rfind(p, 0) == 0) return true;
  return false;
}

// A command with its numbers left out, so that framing commands compare by their kind
// ("\e*p#x#Y") whatever values a page gives them.
std::string Shape(const std::string &t) {
  std::string out;
  for (char c : t) {
    const bool digit = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
    if (!digit) {
      out += c;
    } else if (out.empty() || out.back() != '#') {
      out += '#';
    }
  }
  return out;
}

// The tokens of each page: from one form feed (or the stream's start) to the next.
std::vector<std::vector<Token>> Pages(const std::vector<Token> &tokens) {
  std::vector<std::vector<Token>> pages(1);
  for (const Token &t : tokens) {
    pages.back().push_back(t);
    if (t.kind == Kind::Control && t.text == "\x0c") pages.emplace_back();
  }
  return pages;
}

std::string Join(const std::vector<Token> &tokens) {
  std::string s;
  for (const Token &t : tokens) s += t.text + t.data;
  return s;
}

void Clear(pcltest::InkBitmap &b, int x, int y) {
  if (x >= 0 && y >= 0 && x < b.cx && y < b.cy)
    b.bits[static_cast<size_t>(y) * b.rowBytes + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
}

// A styled line's row from its start up to (not including) its end, '#' for ink.
std::string Row(const pcltest::InkBitmap &b, const printdoc::SampleStyledLine &l) {
  std::string s;
  for (LONG x = l.from.x; x < l.to.x; ++x) s += b.Get(x, l.from.y) ? '#' : '.';
  return s;
}

// The row a cosmetic pen style draws over n pixels at `perUnit` pixels per style unit.
std::string Dashes(int style, int perUnit, size_t n) {
  std::vector<int> units;
  if (style == PS_DASH) units = {6, 2};
  if (style == PS_DOT) units = {1, 1};
  if (style == PS_DASHDOT) units = {3, 2, 1, 2};
  std::string s;
  for (size_t i = 0; s.size() < n && !units.empty(); i = (i + 1) % units.size())
    s.append(static_cast<size_t>(units[i] * perUnit), i % 2 ? '.' : '#');
  s.resize(n, '#');
  return s;
}

// Where two pages differ: how many pixels, and the rows and columns they span.
std::string Difference(const pcltest::InkBitmap &printed, const pcltest::InkBitmap &drawn) {
  long missing = 0, extra = 0;
  int x0 = drawn.cx, y0 = drawn.cy, x1 = -1, y1 = -1;
  for (int y = 0; y < drawn.cy; ++y)
    for (int x = 0; x < drawn.cx; ++x) {
      const bool p = printed.Get(x, y), d = drawn.Get(x, y);
      if (p == d) continue;
      (d ? missing : extra) += 1;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  std::ostringstream o;
  o << missing << " pixels of ink missing, " << extra << " extra, within x " << x0 << ".." << x1 << ", y " << y0
    << ".." << y1 << " (drawn " << drawn.InkCount() << ", printed " << printed.InkCount() << ")";
  return o.str();
}

// On an A4 machine.
class RasterSample : public e2etest::PrinterTest {
 protected:
  printdoc::Options Raster(const std::string &name, int resolution, bool landscape, int paper = 0) {
    printdoc::Options o;
    o.paper = paper;
    o.sample = true;
    o.resolution = resolution;
    o.landscape = landscape;
    o.output = root() + "/" + name + ".prn";
    o.settings.push_back({"iGraphicsMode", 0});  // 0: raster, 1: HP-GL/2 vector
    // Text as graphics: no device fonts, TrueType drawn by the engine into the bands.
    o.settings.push_back({"1108", 0});  // fUseDeviceFonts
    o.trueType = DMTT_BITMAP;
    return o;
  }

  std::string Run(const printdoc::Options &o, int expectedPages) {
    printdoc::Result r;
    std::string error;
    EXPECT_TRUE(printdoc::Print(o, &r, &error)) << error;
    EXPECT_EQ(r.pages, expectedPages);
    return e2etest::ReadFile(o.output);
  }

  // The page as the platform's GDI draws it on a 1-bpp bitmap of the printable area, through a
  // memory DC that answers the printer's capabilities (resolution, page size), so the document
  // lays itself out as on the printer. Also gives where the page has bitmaps of more than one
  // bit per pixel.
  pcltest::InkBitmap Reference(const printdoc::Options &o, int page, PageCaps *caps,
                               std::vector<printdoc::SampleBitmap> *colourBitmaps,
                               std::vector<printdoc::SampleStyledLine> *styledLines) {
    const e2etest::InkPage drawn = e2etest::DrawInk(o, [&](HDC mem) {
      printdoc::DrawSamplePage(mem, page);
      for (const printdoc::SampleBitmap &b : printdoc::SampleBitmaps(mem, page))
        if (b.bitsPerPixel > 1) colourBitmaps->push_back(b);
      *styledLines = printdoc::SampleStyledLines(mem, page);
    });
    EXPECT_TRUE(drawn.ok) << drawn.error;
    caps->dpi = drawn.dpi;
    caps->cx = drawn.cx;
    caps->cy = drawn.cy;
    return drawn.ink;
  }
};

TEST_F(RasterSample, EveryPageIsRasterGraphicsInsideThePageFraming) {
  // The framing: what a raster page without any drawing carries besides its raster.
  printdoc::Options blank = Raster("blank", 600, false);
  blank.sample = false;
  const std::string blankFile = root() + "/blank.txt";
  std::ofstream(blankFile) << "\f";
  blank.files = {blankFile};
  const auto blankPages = Pages(pcltok::Tokenize(Run(blank, 1)));
  std::set<std::string> framing;
  for (const auto &page : blankPages)
    for (const Token &t : page) framing.insert(std::to_string(static_cast<int>(t.kind)) + Shape(t.text));

  const printdoc::Options o = Raster("sample", 600, false);
  const auto pages = Pages(pcltok::Tokenize(Run(o, printdoc::SamplePageCount())));
  // the job's pages, then what follows the last form feed (the job's end)
  ASSERT_EQ(pages.size(), static_cast<size_t>(printdoc::SamplePageCount()) + 1);
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE(::testing::Message() << "page " << p + 1);
    size_t graphics = 0;
    for (const Token &t : pages[p]) {
      EXPECT_NE(t.kind, Kind::Text) << pcltok::Show(t);
      if (t.kind == Kind::Pcl && t.text == "\x1b*r1A") ++graphics;
      if (t.kind == Kind::Pcl && IsRasterCommand(t.text)) continue;
      EXPECT_TRUE(framing.count(std::to_string(static_cast<int>(t.kind)) + Shape(t.text)))
          << "not raster and not the page framing: " << pcltok::Show(t);
    }
    // HP-GL/2 only in the framing (the job start's set-up): a page draws nothing in it
    const size_t hpgl = pcltok::Count(pages[p], Kind::Hpgl, "");
    if (p == 0) {
      EXPECT_EQ(hpgl, pcltok::Count(blankPages.front(), Kind::Hpgl, ""));
    } else if (p + 1 == pages.size()) {
      EXPECT_EQ(hpgl, pcltok::Count(blankPages.back(), Kind::Hpgl, ""));
    } else {
      EXPECT_EQ(hpgl, 0u);
    }
    if (p + 1 < pages.size()) {
      EXPECT_GT(graphics, 0u);
    }
  }
}

struct SampleCase {
  const char *name;
  int resolution;
  bool landscape;
  int paper;  // 0: A4, the machine's default
};

TEST_F(RasterSample, EachPageDecodesToWhatGdiDrawsOnAOneBitBitmap) {
  const SampleCase cases[] = {
      {"portrait-600", 600, false, 0},
      {"portrait-300", 300, false, 0},
      {"landscape-600", 600, true, 0},
      {"landscape-300", 300, true, 0},
      {"A3-portrait-600-banded", 600, false, 8},  // larger than the band memory: several bands
  };
  for (const SampleCase &c : cases) {
    SCOPED_TRACE(c.name);
    const printdoc::Options o = Raster(c.name, c.resolution, c.landscape, c.paper);
    const auto pages = Pages(pcltok::Tokenize(Run(o, printdoc::SamplePageCount())));
    ASSERT_GE(pages.size(), static_cast<size_t>(printdoc::SamplePageCount()));
    for (int p = 0; p < printdoc::SamplePageCount(); ++p) {
      SCOPED_TRACE(::testing::Message() << "page " << p + 1);
      PageCaps caps;
      std::vector<printdoc::SampleBitmap> colourBitmaps;
      std::vector<printdoc::SampleStyledLine> styledLines;
      const pcltest::InkBitmap drawn = Reference(o, p, &caps, &colourBitmaps, &styledLines);
      ASSERT_EQ(caps.dpi, c.resolution);
      ASSERT_GT(drawn.InkCount(), 0);
      const pcltest::RasterDecode d = pcltest::DecodeRaster(Join(pages[static_cast<size_t>(p)]), caps.cx, caps.cy);
      for (const std::string &e : d.errors) ADD_FAILURE() << e;
      EXPECT_EQ(d.rowsOutsidePage, 0);
      // The bitmaps of 8 and 24 bits per pixel are halftoned by the driver, while GDI's
      // colour-to-monochrome conversion on the memory DC makes every pixel that is not the
      // background colour black: those areas are compared by their tone, the rest of the page
      // pixel for pixel.
      pcltest::InkBitmap printed = d.page, reference = drawn;
      for (const printdoc::SampleBitmap &b : colourBitmaps) {
        SCOPED_TRACE(::testing::Message() << b.bitsPerPixel << "-bpp bitmap");
        long ink = 0, area = 0;
        for (LONG y = b.rect.top; y < b.rect.bottom; ++y)
          for (LONG x = b.rect.left; x < b.rect.right; ++x) {
            ink += printed.Get(x, y) ? 1 : 0;
            ++area;
            Clear(printed, x, y);
            Clear(reference, x, y);
          }
        // both images of the sample are ramps around mid gray
        EXPECT_GT(ink, area * 3 / 10);
        EXPECT_LT(ink, area * 7 / 10);
      }
      // Styled cosmetic lines are measured in style units: on the memory DC a unit is a
      // display's 3 pixels, on the printer 1/25 inch (its GDIINFO style step). Each line's row
      // is checked against its pattern at both steps, then left out of the pixel comparison.
      if (p == 0) {
        EXPECT_EQ(styledLines.size(), 3u);
      }
      for (const printdoc::SampleStyledLine &l : styledLines) {
        SCOPED_TRACE(::testing::Message() << "style " << l.style << " at y " << l.from.y);
        const size_t n = static_cast<size_t>(l.to.x - l.from.x);
        EXPECT_EQ(Row(reference, l), Dashes(l.style, 3, n));
        EXPECT_EQ(Row(printed, l), Dashes(l.style, caps.dpi / 25, n));
        for (LONG x = l.from.x; x < l.to.x; ++x) {
          Clear(printed, x, l.from.y);
          Clear(reference, x, l.from.y);
        }
      }
      EXPECT_TRUE(printed == reference) << Difference(printed, reference);
    }
  }
}

}  // namespace
