// Metafiles: the language module's instruction pages (Windows metafiles) converted with
// SetWinMetaFileBits and played into a memory bitmap and onto a printer DC of the recording
// test driver; a picture recorded on a metafile DC plays back pixel for pixel as the same
// calls drawn directly, at twice the size; malformed Windows and enhanced metafiles are
// refused without a crash.
#include <gtest/gtest.h>
#include <machine_test.h>
#include <platform_test.h>
#include <windows.h>
#include <winspool.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_printer.h"

namespace {

using Bytes = std::vector<BYTE>;

std::u16string Win(const std::string &p) { return plattest::MapToWindows(p); }

struct Page {
  std::u16string name;
  Bytes wmf;
};

// The instruction pages of the built language module, by resource enumeration.
std::vector<Page> LangPages() {
  std::vector<Page> pages;
  HMODULE h = LoadLibraryExW(Win(plattest::DriverDir() + "/VARKO5L.DLL").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!h) return pages;
  EnumResourceNamesW(
      h, u"METAFILE",
      [](HMODULE m, LPCWSTR type, LPWSTR name, LONG_PTR p) -> BOOL {
        auto *out = reinterpret_cast<std::vector<Page> *>(p);
        HRSRC r = FindResourceW(m, name, type);
        if (!r) return FALSE;
        const BYTE *d = static_cast<const BYTE *>(LockResource(LoadResource(m, r)));
        Page pg;
        pg.name = IS_INTRESOURCE(name) ? u"#" : std::u16string(name);
        pg.wmf.assign(d, d + SizeofResource(m, r));
        out->push_back(pg);
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&pages));
  FreeLibrary(h);
  return pages;
}

bool Landscape(const std::u16string &name) { return !name.empty() && (name[0] == u'L' || name[0] == u'l'); }

HENHMETAFILE Convert(const Page &p) {
  METAFILEPICT pict{MM_ANISOTROPIC, Landscape(p.name) ? 29700 : 21000, Landscape(p.name) ? 21000 : 29700, nullptr};
  return SetWinMetaFileBits(static_cast<UINT>(p.wmf.size()), p.wmf.data(), nullptr, &pict);
}

// A memory DC holding a white 32-bpp top-down DIB section.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bm = nullptr, old = nullptr;
  uint32_t *px = nullptr;
  int w, h;
  Canvas(int w_, int h_) : w(w_), h(h_) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bm = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    px = static_cast<uint32_t *>(bits);
    old = static_cast<HBITMAP>(SelectObject(dc, bm));
    PatBlt(dc, 0, 0, w, h, WHITENESS);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
  bool ink(int x, int y) const { return (px[y * w + x] & 0xFFFFFF) != 0xFFFFFF; }
  int ink_in(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += ink(x, y);
    return n;
  }
};

// The text of a metafile's text records, in order (the pages draw one character per record).
std::u16string TextOf(HENHMETAFILE emf) {
  std::u16string text;
  EnumEnhMetaFile(
      nullptr, emf,
      [](HDC, HANDLETABLE *, const ENHMETARECORD *r, int, LPARAM p) -> int {
        if (r->iType == EMR_EXTTEXTOUTW) {
          const BYTE *b = reinterpret_cast<const BYTE *>(r);
          DWORD n, off;
          std::memcpy(&n, b + 44, 4);
          std::memcpy(&off, b + 48, 4);
          for (DWORD i = 0; i < n; ++i) {
            char16_t c;
            std::memcpy(&c, b + off + 2 * i, 2);
            reinterpret_cast<std::u16string *>(p)->push_back(c);
          }
        }
        return 1;
      },
      &text, nullptr);
  return text;
}

class MetafileTest : public plattest::MachineTest {};

TEST_F(MetafileTest, InstructionPagesConvertAndDrawIntoABitmap) {
  std::vector<Page> pages = LangPages();
  ASSERT_EQ(pages.size(), 8u);
  for (const Page &p : pages) {
    SCOPED_TRACE(std::string(p.name.begin(), p.name.end()));
    HENHMETAFILE emf = Convert(p);
    ASSERT_NE(emf, nullptr) << GetLastError();
    ENHMETAHEADER h{};
    ASSERT_EQ(GetEnhMetaFileHeader(emf, sizeof h, &h), sizeof h);
    EXPECT_EQ(h.dSignature, static_cast<DWORD>(ENHMETA_SIGNATURE));
    EXPECT_EQ(h.rclFrame.right, Landscape(p.name) ? 29700 : 21000);
    EXPECT_EQ(h.nHandles, 10);  // the metafile, two pens, four brushes, three fonts
    EXPECT_EQ(GetEnhMetaFileHeader(emf, 0, nullptr), sizeof h);

    std::u16string text = TextOf(emf);
    EXPECT_NE(text.find(u"MANUAL DUPLEX INSTRUCTION PAGE"), std::u16string::npos);
    EXPECT_NE(text.find(u"RE-INSERT INTO MULTI PURPOSE TRAY"), std::u16string::npos);

    int w = Landscape(p.name) ? 594 : 420, hgt = Landscape(p.name) ? 420 : 594;
    Canvas c(w, hgt);
    HGDIOBJ pen = GetCurrentObject(c.dc, OBJ_PEN), font = GetCurrentObject(c.dc, OBJ_FONT);
    RECT r{0, 0, w, hgt};
    ASSERT_TRUE(PlayEnhMetaFile(c.dc, emf, &r)) << GetLastError();
    // The frame, ten units in from the edges, and the title's characters below its top.
    int frame_x = w / 20;
    EXPECT_GT(c.ink_in(frame_x - 2, hgt / 4, frame_x + 3, hgt / 2), hgt / 4 - 4);
    int title_y = hgt / 14;
    EXPECT_GT(c.ink_in(w / 4, title_y - 2, w * 3 / 4, title_y + hgt / 40), 30);
    EXPECT_EQ(c.ink_in(0, 0, w, 3), 0);  // nothing outside the picture's frame line
    // The DC's own state is back.
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_FONT), font);
    EXPECT_EQ(GetGraphicsMode(c.dc), GM_COMPATIBLE);
    EXPECT_TRUE(DeleteEnhMetaFile(emf));
  }
}

TEST_F(MetafileTest, PlaybackFollowsTheTargetMapping) {
  std::vector<Page> pages = LangPages();
  ASSERT_FALSE(pages.empty());
  HENHMETAFILE emf = Convert(pages[0]);
  ASSERT_NE(emf, nullptr);
  // The same page into a rectangle given in the target's own (doubled) units.
  Canvas a(420, 594), b(420, 594);
  RECT full{0, 0, 420, 594}, half{0, 0, 210, 297};
  ASSERT_TRUE(PlayEnhMetaFile(a.dc, emf, &full));
  SetMapMode(b.dc, MM_ANISOTROPIC);
  SetWindowExtEx(b.dc, 1, 1, nullptr);
  SetViewportExtEx(b.dc, 2, 2, nullptr);
  ASSERT_TRUE(PlayEnhMetaFile(b.dc, emf, &half));
  EXPECT_EQ(GetMapMode(b.dc), MM_ANISOTROPIC);
  int differ = 0, inked = 0;
  for (int i = 0; i < 420 * 594; ++i) {
    differ += a.px[i] != b.px[i];
    inked += (a.px[i] & 0xFFFFFF) != 0xFFFFFF;
  }
  EXPECT_GT(inked, 1000);
  EXPECT_EQ(differ, 0);
  DeleteEnhMetaFile(emf);
}

// The printer of the recording test driver.
class MetafilePrinterTest : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    log_ = root() + "/draw.log";
    setenv("DRAWDRV_LOG", log_.c_str(), 1);
    page_ = root() + "/page.bin";
    setenv("DRAWDRV_CONTROL", ("size=210x297,surface=bitmap,out=" + page_).c_str(), 1);
    std::string bin = VARKO_TEST_BIN_DIR;
    ASSERT_TRUE(plattest::InstallTestPrinter(u"Metafile Draw Driver", bin + "/drawdrv/DRAWGDI.DLL",
                                             bin + "/printdrv/TPRNUI.DLL", u"MetaPrinter", root() + "/port.prn"));
  }
  void TearDown() override {
    unsetenv("DRAWDRV_LOG");
    unsetenv("DRAWDRV_CONTROL");
    MachineTest::TearDown();
  }
  std::string Log() const {
    std::ifstream in(log_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static size_t Count(const std::string &s, const std::string &what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  }
  // Pixels of the last page's title band (below the frame's top, above the diagram) that
  // differ from the paper outside the frame.
  int TitleInk() const {
    std::ifstream in(page_, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, bpp = 0, stride = 0;
    in >> magic >> w >> h >> bpp >> stride;
    in.get();
    std::vector<char> rows(size_t(stride) * size_t(h));
    in.read(rows.data(), std::streamsize(rows.size()));
    if (magic != "DRAWPAGE" || bpp != 1 || !in) return -1;
    auto bit = [&](int x, int y) { return (rows[size_t(y) * size_t(stride) + size_t(x / 8)] >> (7 - x % 8)) & 1; };
    int paper = bit(2, 2), n = 0;
    for (int y = h / 14 - 2; y < h / 14 + h / 40; ++y)
      for (int x = w / 4; x < w * 3 / 4; ++x) n += bit(x, y) != paper;
    return n;
  }
  std::string log_, page_;
};

TEST_F(MetafilePrinterTest, InstructionPagesReachTheDriverAsDrawing) {
  std::vector<Page> pages = LangPages();
  ASSERT_EQ(pages.size(), 8u);
  HDC dc = CreateDCW(nullptr, u"MetaPrinter", nullptr, nullptr);
  ASSERT_NE(dc, nullptr) << GetLastError();
  DOCINFOW doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = u"Instruction pages";
  ASSERT_GT(StartDocW(dc, &doc), 0);
  int w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
  for (const Page &p : pages) {
    SCOPED_TRACE(std::string(p.name.begin(), p.name.end()));
    HENHMETAFILE emf = Convert(p);
    ASSERT_NE(emf, nullptr);
    ASSERT_GT(StartPage(dc), 0);
    // As the printer interface DLL does it: its own mapping, a saved state, no clip.
    SaveDC(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1000, 1000, nullptr);
    SetViewportExtEx(dc, w, h, nullptr);
    SelectClipRgn(dc, nullptr);
    RECT r{0, 0, 1000, 1000};
    size_t before = Log().size();
    EXPECT_TRUE(PlayEnhMetaFile(dc, emf, &r)) << GetLastError();
    RestoreDC(dc, -1);
    ASSERT_GT(EndPage(dc), 0);
    std::string page = Log().substr(before);
    EXPECT_GE(Count(page, "DrvStrokePath"), 5u) << page.substr(0, 2000);  // frame, panel lines, arrows
    EXPECT_GE(Count(page, "DrvStrokeAndFillPath"), 15u);                  // sheets, trays, arrow heads
    // The characters: the driver does not hook text, so the engine drew them into the page.
    EXPECT_GT(TitleInk(), 20);
    DeleteEnhMetaFile(emf);
  }
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
}

// Ordinary drawing, done on a metafile DC or directly.
void DrawPicture(HDC dc) {
  HPEN thick = CreatePen(PS_SOLID, 3, RGB(200, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  LOGFONTW lf{};
  lf.lfHeight = -14;
  std::memcpy(lf.lfFaceName, u"Courier New", sizeof u"Courier New");
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old_pen = SelectObject(dc, thick), old_brush = SelectObject(dc, blue);
  Rectangle(dc, 4, 4, 50, 30);
  POINT tri[3] = {{60, 10}, {90, 40}, {55, 45}};
  SelectObject(dc, GetStockObject(GRAY_BRUSH));
  Polygon(dc, tri, 3);
  SelectObject(dc, old_pen);
  DeleteObject(thick);  // deleted while the metafile still holds it: it leaves the table
  POINT zig[4] = {{5, 60}, {20, 50}, {35, 70}, {50, 55}};
  Polyline(dc, zig, 4);
  MoveToEx(dc, 60, 60, nullptr);
  LineTo(dc, 90, 90);
  LineTo(dc, 60, 90);
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 128, 0));
  TextOutW(dc, 8, 72, u"Ab", 2);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  SelectObject(dc, old_brush);
  DeleteObject(blue);
  DeleteObject(font);
}

TEST_F(MetafileTest, RecordedPicturePlaysBackAsDirectDrawing) {
  HDC ref = CreateCompatibleDC(nullptr);
  ASSERT_NE(ref, nullptr);
  RECT frame{0, 0, 2540, 2540};  // 96 x 96 pixels of the 96-dpi reference
  HDC mdc = CreateEnhMetaFileW(ref, nullptr, &frame, nullptr);
  ASSERT_NE(mdc, nullptr) << GetLastError();
  EXPECT_EQ(GetDeviceCaps(mdc, LOGPIXELSX), 96);
  DrawPicture(mdc);
  HENHMETAFILE emf = CloseEnhMetaFile(mdc);
  ASSERT_NE(emf, nullptr) << GetLastError();
  EXPECT_FALSE(DeleteDC(mdc));  // CloseEnhMetaFile deleted it
  ENHMETAHEADER h{};
  GetEnhMetaFileHeader(emf, sizeof h, &h);
  EXPECT_EQ(h.rclFrame.right, 2540);
  EXPECT_EQ(h.szlDevice.cx, 1024);
  EXPECT_LE(h.rclBounds.left, 4);
  EXPECT_GE(h.rclBounds.bottom, 90);
  EXPECT_EQ(TextOf(emf), u"Ab");

  Canvas direct(200, 200), played(200, 200), enumerated(200, 200);
  SetMapMode(direct.dc, MM_ANISOTROPIC);
  SetWindowExtEx(direct.dc, 1, 1, nullptr);
  SetViewportExtEx(direct.dc, 2, 2, nullptr);
  DrawPicture(direct.dc);
  RECT twice{0, 0, 192, 192};
  ASSERT_TRUE(PlayEnhMetaFile(played.dc, emf, &twice)) << GetLastError();
  // Enumeration that plays each record itself draws the same.
  ASSERT_TRUE(EnumEnhMetaFile(
      enumerated.dc, emf,
      [](HDC dc, HANDLETABLE *t, const ENHMETARECORD *r, int n, LPARAM) -> int {
        return PlayEnhMetaFileRecord(dc, t, r, static_cast<UINT>(n)) || r->iType == EMR_HEADER ||
               r->iType == EMR_EOF;
      },
      nullptr, &twice));
  int inked = 0, differ = 0, differ_enum = 0;
  for (int i = 0; i < 200 * 200; ++i) {
    inked += (direct.px[i] & 0xFFFFFF) != 0xFFFFFF;
    differ += direct.px[i] != played.px[i];
    differ_enum += played.px[i] != enumerated.px[i];
  }
  EXPECT_GT(inked, 2000);
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(differ_enum, 0);
  EXPECT_GT(direct.ink_in(16, 144, 40, 172), 10);  // the text is there
  // The image round-trips through its bytes.
  UINT n = GetEnhMetaFileBits(emf, 0, nullptr);
  Bytes bits(n);
  ASSERT_EQ(GetEnhMetaFileBits(emf, n, bits.data()), n);
  HENHMETAFILE copy = SetEnhMetaFileBits(n, bits.data());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(DeleteEnhMetaFile(copy));
  EXPECT_TRUE(DeleteEnhMetaFile(emf));
  EXPECT_FALSE(DeleteEnhMetaFile(emf));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  DeleteDC(ref);
}

TEST_F(MetafileTest, RecordingWritesTheFile) {
  std::string path = root() + "/picture.emf";
  HDC mdc = CreateEnhMetaFileW(nullptr, Win(path).c_str(), nullptr, nullptr);
  ASSERT_NE(mdc, nullptr);
  Rectangle(mdc, 10, 10, 40, 30);
  HENHMETAFILE emf = CloseEnhMetaFile(mdc);
  ASSERT_NE(emf, nullptr);
  std::ifstream in(path, std::ios::binary);
  Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(file.size(), GetEnhMetaFileBits(emf, 0, nullptr));
  ENHMETAHEADER h{};
  GetEnhMetaFileHeader(emf, sizeof h, &h);
  EXPECT_GT(h.rclFrame.right, h.rclFrame.left);  // the frame is the drawing's extent
  DeleteEnhMetaFile(emf);
  EXPECT_EQ(CloseEnhMetaFile(nullptr), nullptr);
}

void put16(Bytes &b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }
void put32(Bytes &b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

TEST_F(MetafileTest, MalformedWindowsMetafilesFailCleanly) {
  std::vector<Page> pages = LangPages();
  ASSERT_FALSE(pages.empty());
  const Bytes good = pages[0].wmf;
  ASSERT_GT(good.size(), 100u);
  METAFILEPICT pict{MM_ANISOTROPIC, 21000, 29700, nullptr};
  struct Case {
    const char *what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"truncated", Bytes(good.begin(), good.end() - 10)});
  cases.push_back({"header only", Bytes(good.begin(), good.begin() + 18)});
  Bytes b = good;
  put32(b, 6, static_cast<uint32_t>(good.size()));  // size in words: twice the bytes
  cases.push_back({"size beyond the data", b});
  b = good;
  put32(b, 18, 0);
  cases.push_back({"record of size 0", b});
  b = good;
  put32(b, 18, 0x7FFFFFFF);
  cases.push_back({"record beyond the end", b});
  b = good;
  put16(b, 2, 12);
  cases.push_back({"bad header size", b});
  b = good;
  put16(b, 0, 7);
  cases.push_back({"bad type", b});
  // A polygon claiming more points than its record holds; a text longer than its record.
  Bytes small = {1, 0, 9, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  auto with = [&](std::vector<uint16_t> rec) {
    Bytes m = small;
    for (uint16_t v : rec) m.push_back(uint8_t(v)), m.push_back(uint8_t(v >> 8));
    for (uint16_t v : {3, 0, 0}) m.push_back(uint8_t(v)), m.push_back(uint8_t(v >> 8));  // EOF
    put32(m, 6, static_cast<uint32_t>(m.size() / 2));
    return m;
  };
  cases.push_back({"short polygon", with({5, 0, 0x0324, 50, 1})});
  cases.push_back({"short text", with({5, 0, 0x0521, 40, 0x4141})});
  cases.push_back({"short font", with({5, 0, 0x02FB, 10, 0})});
  Bytes no_eof = with({4, 0, 0x0103, 8});
  no_eof.resize(no_eof.size() - 6);
  put32(no_eof, 6, static_cast<uint32_t>(no_eof.size() / 2));
  cases.push_back({"no end record", no_eof});
  for (const Case &c : cases) {
    SetLastError(0);
    EXPECT_EQ(SetWinMetaFileBits(static_cast<UINT>(c.bytes.size()), c.bytes.data(), nullptr, &pict), nullptr)
        << c.what;
    EXPECT_NE(GetLastError(), 0u) << c.what;
  }
  // The smallest good one still converts.
  Bytes ok = with({4, 0, 0x0103, 8});
  HENHMETAFILE emf = SetWinMetaFileBits(static_cast<UINT>(ok.size()), ok.data(), nullptr, &pict);
  EXPECT_NE(emf, nullptr);
  DeleteEnhMetaFile(emf);
  EXPECT_EQ(SetWinMetaFileBits(0, nullptr, nullptr, &pict), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(MetafileTest, MalformedEnhancedMetafilesFailCleanly) {
  std::vector<Page> pages = LangPages();
  ASSERT_FALSE(pages.empty());
  HENHMETAFILE emf = Convert(pages[0]);
  ASSERT_NE(emf, nullptr);
  Bytes good(GetEnhMetaFileBits(emf, 0, nullptr));
  GetEnhMetaFileBits(emf, static_cast<UINT>(good.size()), good.data());
  DeleteEnhMetaFile(emf);
  // Offsets of the first records after the header.
  std::vector<size_t> at;
  for (size_t off = 0; off < good.size();) {
    at.push_back(off);
    uint32_t size;
    std::memcpy(&size, &good[off + 4], 4);
    off += size;
  }
  auto find = [&](uint32_t type) -> size_t {
    for (size_t a : at) {
      uint32_t t;
      std::memcpy(&t, &good[a], 4);
      if (t == type) return a;
    }
    return 0;
  };
  size_t poly = find(EMR_POLYGON), text = find(EMR_EXTTEXTOUTW), font = find(EMR_EXTCREATEFONTINDIRECTW);
  ASSERT_TRUE(poly && text && font);
  struct Edit {
    const char *what;
    size_t offset;
    uint32_t value;
  } edits[] = {
      {"bad signature", 40, 0x12345678},
      {"nBytes beyond the data", 48, static_cast<uint32_t>(good.size() + 4)},
      {"header size 0", 4, 0},
      {"record size 0", at[1] + 4, 0},
      {"record size not aligned", at[1] + 4, 10},
      {"record beyond the end", at[1] + 4, 0x7FFFFFF0},
      {"polygon points beyond the record", poly + 24, 0x10000000},
      {"text beyond the record", text + 44, 0x7FFFFFFF},
      {"text offset beyond the record", text + 48, 0xFFFFFFF0},
      {"font record too short", font + 4, 40},
  };
  for (const Edit &e : edits) {
    Bytes b = good;
    put32(b, e.offset, e.value);
    SetLastError(0);
    EXPECT_EQ(SetEnhMetaFileBits(static_cast<UINT>(b.size()), b.data()), nullptr) << e.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << e.what;
  }
  Bytes cut(good.begin(), good.end() - 20);  // no EOF record
  EXPECT_EQ(SetEnhMetaFileBits(static_cast<UINT>(cut.size()), cut.data()), nullptr);
  // Calls on handles that are not metafiles.
  Canvas c(10, 10);
  RECT r{0, 0, 10, 10};
  EXPECT_FALSE(PlayEnhMetaFile(c.dc, reinterpret_cast<HENHMETAFILE>(c.dc), &r));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetEnhMetaFileHeader(nullptr, 0, nullptr), 0u);
  EXPECT_FALSE(PlayEnhMetaFileRecord(c.dc, nullptr, reinterpret_cast<const ENHMETARECORD *>(good.data()), 1));
}

}  // namespace
