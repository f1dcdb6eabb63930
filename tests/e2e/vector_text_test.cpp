// Text on vector pages through the whole stack: with no device or downloaded font offered,
// the engine draws the glyphs and the PCL core sends them as raster images. Text in the
// transparent background mode goes as a mask under the transparent-text operation (0xB8), so
// that what lies under it stays; in the opaque mode it covers its box as a plain copy. Either
// way the decoded raster is exactly the ink GDI draws for the same text on a bitmap.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "machine_test.h"
#include "pcl_raster_decode.h"
#include "printjob.h"

namespace {

class VectorText : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::string error;
    ASSERT_TRUE(printdoc::EnsurePrinter(printdoc::kDefaultPrinter, root() + "/port.prn", &error)) << error;
    options_.output = root() + "/job.prn";
    options_.settings.push_back({"iGraphicsMode", 1});  // vector render mode
  }

  HDC PrinterDc() {
    std::vector<BYTE> dm;
    std::string error;
    EXPECT_TRUE(printdoc::BuildDevmode(options_, &dm, &error)) << error;
    return CreateDCW(nullptr, printdoc::kDefaultPrinter, nullptr, reinterpret_cast<DEVMODEW *>(dm.data()));
  }

  // Prints one page drawn by `draw` and returns the job's bytes.
  std::string Print(const std::function<void(HDC)> &draw) {
    HDC dc = PrinterDc();
    EXPECT_NE(dc, nullptr);
    if (!dc) return {};
    cx_ = GetDeviceCaps(dc, HORZRES);
    cy_ = GetDeviceCaps(dc, VERTRES);
    std::u16string out = printdoc::WindowsPath(options_.output);
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"Text";
    doc.lpszOutput = out.c_str();
    bool ok = StartDocW(dc, &doc) > 0 && StartPage(dc) > 0;
    if (ok) draw(dc);
    ok = ok && EndPage(dc) > 0;
    ok = (EndDoc(dc) > 0) && ok;
    DeleteDC(dc);
    EXPECT_TRUE(ok);
    std::ifstream in(options_.output, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The same drawing on a 1-bpp bitmap of the printable area, through a memory DC made
  // compatible with the printer's, as ink.
  pcltest::InkBitmap Reference(const std::function<void(HDC)> &draw) {
    HDC printer = PrinterDc();
    HDC mem = CreateCompatibleDC(printer);
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD colours[2];
    } info{};
    info.h.biSize = sizeof info.h;
    info.h.biWidth = cx_;
    info.h.biHeight = -cy_;
    info.h.biPlanes = 1;
    info.h.biBitCount = 1;
    info.colours[1] = {0xFF, 0xFF, 0xFF, 0};
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(mem, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    pcltest::InkBitmap out(cx_, cy_);
    EXPECT_NE(bitmap, nullptr);
    if (bitmap && bits) {
      HGDIOBJ old = SelectObject(mem, bitmap);
      PatBlt(mem, 0, 0, cx_, cy_, WHITENESS);
      draw(mem);
      const int stride = ((cx_ + 31) / 32) * 4;
      const BYTE *p = static_cast<const BYTE *>(bits);
      for (int y = 0; y < cy_; ++y)
        for (int x = 0; x < cx_; ++x)
          if (!((p[static_cast<size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1)) out.Set(x, y);
      SelectObject(mem, old);
      DeleteObject(bitmap);
    }
    DeleteDC(mem);
    DeleteDC(printer);
    return out;
  }

  printdoc::Options options_;
  int cx_ = 0, cy_ = 0;
};

TEST_F(VectorText, GlyphsPrintAsTheInkGdiDraws) {
  struct Case {
    int bkMode;
    const char *operation;  // the logical operation the image is drawn with
  };
  for (const Case &c : {Case{TRANSPARENT, "\x1b*l184O"}, Case{OPAQUE, "\x1b*l204O"}}) {
    SCOPED_TRACE(c.bkMode == TRANSPARENT ? "transparent" : "opaque");
    auto draw = [&](HDC dc) {
      HFONT font = CreateFontW(-120, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Liberation Sans");
      HGDIOBJ old = SelectObject(dc, font);
      SetBkMode(dc, c.bkMode);
      TextOutW(dc, 400, 500, u"Vector text", 11);
      SelectObject(dc, old);
      DeleteObject(font);
    };
    const std::string out = Print(draw);
    const size_t raster = out.find("\x1b*r1A");
    ASSERT_NE(raster, std::string::npos);
    const size_t op = out.rfind("\x1b*l", raster);
    ASSERT_NE(op, std::string::npos);
    EXPECT_EQ(out.substr(op, std::string(c.operation).size()), c.operation);
    EXPECT_EQ(out.find("\x1b%0B", out.find("\x1b*v0n1O")), std::string::npos) << "no HP-GL/2 on the page";

    const pcltest::RasterDecode printed = pcltest::DecodeRaster(out, cx_, cy_);
    EXPECT_TRUE(printed.errors.empty());
    const pcltest::InkBitmap drawn = Reference(draw);
    ASSERT_GT(drawn.InkCount(), 1000);
    EXPECT_TRUE(printed.page == drawn) << "printed " << printed.page.InkCount() << " ink pixels, GDI drew "
                                       << drawn.InkCount();
  }
}

}  // namespace
