// Font files added from memory and realised: the input is the file. Its family name is taken
// from its own name table (the face is private and never enumerated); a font of that face at
// a size, weight and slant the first input bytes choose is selected into a memory DC and used:
// metrics, widths, kerning, text drawn, glyph bitmaps and outlines, and GetFontData.
#include <platform_test.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

uint16_t Be16(const std::vector<uint8_t> &f, size_t at) {
  return at + 2 <= f.size() ? uint16_t(f[at] << 8 | f[at + 1]) : 0;
}
uint32_t Be32(const std::vector<uint8_t> &f, size_t at) { return uint32_t(Be16(f, at)) << 16 | Be16(f, at + 2); }

// The Windows family name (name id 1, platform 3) of the first face, or "" when none.
std::u16string FamilyName(const std::vector<uint8_t> &f) {
  size_t base = 0;
  if (Be32(f, 0) == 0x74746366 /* ttcf */) base = Be32(f, 12);
  const uint16_t tables = Be16(f, base + 4);
  for (uint16_t i = 0; i < tables && i < 64; ++i) {
    const size_t rec = base + 12 + 16 * size_t(i);
    if (Be32(f, rec) != 0x6E616D65 /* name */) continue;
    const size_t table = Be32(f, rec + 8);
    const uint16_t count = Be16(f, table + 2), strings = Be16(f, table + 4);
    for (uint16_t k = 0; k < count && k < 256; ++k) {
      const size_t r = table + 6 + 12 * size_t(k);
      if (Be16(f, r) != 3 || Be16(f, r + 6) != 1) continue;
      const size_t len = Be16(f, r + 8), at = table + strings + Be16(f, r + 10);
      std::u16string name;
      for (size_t c = 0; c + 1 < len && c / 2 < LF_FACESIZE - 1; c += 2) name.push_back(char16_t(Be16(f, at + c)));
      return name;
    }
  }
  return u"";
}

// Seeds: an installed face of the machine's fonts at a few sizes, weights and angles, and the
// same file cut short.
void WriteSeeds() {
  const std::vector<uint8_t> face = fuzz::ReadBytes("/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf");
  if (face.empty()) return;
  const struct {
    const char *name;
    int16_t height;
    uint8_t style;
    uint16_t escapement;
    size_t bytes;
  } seeds[] = {{"plain", -24, 0, 0, face.size()}, {"bold-italic-turned", 40, 3, 900, face.size()},
               {"advanced", -300, 0x84, 450, face.size()}, {"cut", -12, 0, 0, face.size() / 3}};
  for (const auto &s : seeds) {
    std::vector<uint8_t> seed;
    fuzz::Append(seed, s.height);
    seed.push_back(s.style);
    fuzz::Append(seed, s.escapement);
    seed.insert(seed.end(), face.begin(), face.begin() + long(s.bytes));
    fuzz::WriteSeed(s.name, seed);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::ScratchMachine();
  fuzz::SeedsAndExit(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Reader in(data, size);
  const int16_t height = in.get<int16_t>();
  const uint8_t style = in.get<uint8_t>();
  const uint16_t escapement = in.get<uint16_t>();
  std::vector<uint8_t> file = in.rest();
  if (file.empty()) return 0;
  DWORD count = 0;
  HANDLE res = AddFontMemResourceEx(file.data(), DWORD(file.size()), nullptr, &count);
  if (!res) return 0;
  const std::u16string family = FamilyName(file);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(256, 64, 1, 1, nullptr);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  LOGFONTW lf{};
  lf.lfHeight = height % 600;
  lf.lfWidth = (style & 0x80) ? (height % 300) / 2 : 0;
  lf.lfWeight = (style & 1) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (style & 2) ? 1 : 0;
  lf.lfEscapement = lf.lfOrientation = escapement % 3600;
  lf.lfCharSet = DEFAULT_CHARSET;
  for (size_t i = 0; i < family.size() && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = family[i];
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  if (style & 4) SetGraphicsMode(dc, GM_ADVANCED);

  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  OUTLINETEXTMETRICW otm[4];
  GetOutlineTextMetricsW(dc, sizeof otm, otm);
  ABC abc[8];
  GetCharABCWidthsW(dc, 0x20, 0x27, abc);
  INT widths[8];
  GetCharWidth32W(dc, 0xFFF8, 0xFFFF, widths);
  KERNINGPAIR pairs[16];
  GetKerningPairsW(dc, 16, pairs);
  const WCHAR text[] = u"Ag\u00e9\u20ac\uf041\u4e00";
  SIZE extent;
  GetTextExtentPoint32W(dc, text, 6, &extent);
  TextOutW(dc, 4, 40, text, 6);
  const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  for (UINT format : {UINT(GGO_METRICS), UINT(GGO_BITMAP), UINT(GGO_GRAY8_BITMAP), UINT(GGO_NATIVE)}) {
    for (WCHAR ch : {WCHAR(u'A'), WCHAR(u'g'), WCHAR(style | 0x100)}) {
      GLYPHMETRICS gm;
      const DWORD need = GetGlyphOutlineW(dc, ch, format, &gm, 0, nullptr, &identity);
      if (need != GDI_ERROR && need > 0 && need < (1u << 22)) {
        std::vector<uint8_t> buffer(need);
        GetGlyphOutlineW(dc, ch, format, &gm, need, buffer.data(), &identity);
      }
    }
  }
  const DWORD whole = GetFontData(dc, 0, 0, nullptr, 0);
  if (whole != GDI_ERROR && whole < (1u << 24)) {
    std::vector<uint8_t> copy(whole / 2 + 1);
    GetFontData(dc, 0, whole / 2, copy.data(), DWORD(copy.size()));
    // Tables by tag, as the API takes it (the tag's bytes in file order): 'head', 'glyf'.
    GetFontData(dc, 0x64616568, 0, copy.data(), DWORD(copy.size()));
    GetFontData(dc, 0x66796C67, uint32_t(escapement) * 16, copy.data(), DWORD(copy.size()));
  }
  SelectObject(dc, oldFont);
  DeleteObject(font);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  RemoveFontMemResourceEx(res);
  plattest::TakeDebugOutput();
  return 0;
}
