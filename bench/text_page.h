// Benchmark support: a 600-dpi A4 page (4960 x 7016, a 1-bpp top-down DIB section, 0 black
// and 1 white, in a memory DC) with a font selected through the platform's GDI, and sixty
// lines of ninety characters of text to lay out on it. The process gets a machine state of its
// own in a fresh temporary directory, never the user's.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace benchpage {

constexpr int kW = 4960, kH = 7016;
constexpr int kLines = 60, kColumns = 90;
constexpr int kRowBytes = (kW + 31) / 32 * 4;

struct Page {
  BYTE *bits = nullptr;  // row 0 first, kRowBytes apart
  HDC dc = nullptr;
  HBITMAP bm = nullptr;
  HFONT font = nullptr;
  HGDIOBJ old_bm = nullptr, old_font = nullptr;
  LONG line_height = 0;
  std::string face_name;  // the face the mapper chose, reported with the results
  std::vector<std::u16string> lines;

  // `face` at `height` pixels (a character height, as a negative lfHeight), transparent.
  explicit Page(const char16_t *face_request = u"Times New Roman", LONG height = 100) {
    static std::string root;  // one machine for the whole process
    if (root.empty()) {
      char tmpl[] = "/tmp/varko-textbench-XXXXXX";
      if (mkdtemp(tmpl)) root = tmpl;
      std::atexit([] { std::error_code ec; std::filesystem::remove_all(root, ec); });
      setenv("VARKO_ROOT", root.c_str(), 1);
      setenv("VARKO_FONT_DIRS", "/usr/share/fonts/truetype/liberation", 1);
    }
    dc = CreateCompatibleDC(nullptr);
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD colors[2];
    } bi{};
    bi.h.biSize = sizeof(BITMAPINFOHEADER);
    bi.h.biWidth = kW;
    bi.h.biHeight = -kH;  // top-down
    bi.h.biPlanes = 1;
    bi.h.biBitCount = 1;
    bi.h.biCompression = BI_RGB;
    bi.colors[1] = RGBQUAD{255, 255, 255, 0};
    void *pv = nullptr;
    bm = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO *>(&bi), DIB_RGB_COLORS, &pv, nullptr, 0);
    bits = static_cast<BYTE *>(pv);
    old_bm = SelectObject(dc, bm);
    LOGFONTW lf{};
    lf.lfHeight = -height;
    std::u16string face = face_request;
    face.copy(lf.lfFaceName, face.size());
    font = CreateFontIndirectW(&lf);
    old_font = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    line_height = tm.tmHeight;
    WCHAR name[LF_FACESIZE] = {};
    if (GetTextFaceW(dc, LF_FACESIZE, name) > 0) face_name.assign(name, name + std::char_traits<char16_t>::length(name));
    const std::u16string words = u"The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs. ";
    for (int i = 0; i < kLines; ++i) {
      std::u16string line;
      for (size_t k = static_cast<size_t>(i) * 7; line.size() < kColumns; ++k) line.push_back(words[k % words.size()]);
      lines.push_back(line);
    }
  }
  ~Page() {
    SelectObject(dc, old_font);
    SelectObject(dc, old_bm);
    DeleteObject(font);
    DeleteObject(bm);
    DeleteDC(dc);
  }
};

}  // namespace benchpage
