// Laying out and rendering a 600-dpi A4 page (4960 x 7016, 1 bpp DIB section in a memory DC)
// of 12-point text, Liberation Serif chosen through "Times New Roman": sixty lines of ninety
// characters, measured with GetTextExtentExPointW and drawn with ExtTextOutW. Each run uses
// a machine state of its own in a fresh temporary directory, never the user's.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kW = 4960, kH = 7016;
constexpr int kLines = 60, kColumns = 90;

struct Page {
  HDC dc = nullptr;
  HBITMAP bm = nullptr;
  HFONT font = nullptr;
  HGDIOBJ old_bm = nullptr, old_font = nullptr;
  LONG line_height = 0;
  std::string face_name;  // the face the mapper chose, reported with the results
  std::vector<std::u16string> lines;

  Page() {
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
    void *bits = nullptr;
    bm = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO *>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
    old_bm = SelectObject(dc, bm);
    LOGFONTW lf{};
    lf.lfHeight = -100;  // 12 points at 600 dpi
    std::u16string face = u"Times New Roman";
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

void BM_LayoutPage(benchmark::State &state) {
  Page p;
  std::vector<INT> dx(kColumns);
  for (auto _ : state) {
    for (const std::u16string &line : p.lines) {
      INT fit = 0;
      SIZE sz{};
      GetTextExtentExPointW(p.dc, line.c_str(), static_cast<int>(line.size()), kW - 600, &fit, dx.data(), &sz);
      benchmark::DoNotOptimize(sz);
    }
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.SetLabel(p.face_name);
}
BENCHMARK(BM_LayoutPage)->Unit(benchmark::kMillisecond);

void BM_RenderPage(benchmark::State &state) {
  Page p;
  for (auto _ : state) {
    int y = 300;
    for (const std::u16string &line : p.lines) {
      ExtTextOutW(p.dc, 300, y, 0, nullptr, line.c_str(), static_cast<UINT>(line.size()), nullptr);
      y += p.line_height;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.SetLabel(p.face_name);
}
BENCHMARK(BM_RenderPage)->Unit(benchmark::kMillisecond);

}  // namespace
