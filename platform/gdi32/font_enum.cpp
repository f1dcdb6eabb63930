// Font enumeration: EnumFontFamiliesExW (every family, or the faces of one, per character set
// as asked), EnumFontFamiliesW and EnumFontsW. TrueType faces (installed and added by the
// process, FR_NOT_ENUM ones left out) report TRUETYPE_FONTTYPE with an ENUMLOGFONTEXW and a
// NEWTEXTMETRICEXW at a reference size of 2048 units; a printer DC's device fonts follow with
// DEVICE_FONTTYPE and their driver metrics.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "core/text.h"
#include "fonts/face_catalog.h"
#include "gdi32/text_font.h"

using namespace plat;
using namespace plat::gdi;

namespace {

const char16_t *script_name(BYTE cs) {
  switch (cs) {
    case ANSI_CHARSET: return u"Western";
    case EASTEUROPE_CHARSET: return u"Central European";
    case RUSSIAN_CHARSET: return u"Cyrillic";
    case GREEK_CHARSET: return u"Greek";
    case TURKISH_CHARSET: return u"Turkish";
    case HEBREW_CHARSET: return u"Hebrew";
    case ARABIC_CHARSET: return u"Arabic";
    case BALTIC_CHARSET: return u"Baltic";
    case VIETNAMESE_CHARSET: return u"Vietnamese";
    case THAI_CHARSET: return u"Thai";
    case SYMBOL_CHARSET: return u"Symbol";
    default: return u"";
  }
}

void copy_name(WCHAR *dst, size_t cap, const std::u16string &s) {
  size_t n = std::min(s.size(), cap - 1);
  std::copy(s.begin(), s.begin() + static_cast<ptrdiff_t>(n), dst);
  dst[n] = 0;
}

struct Entry {
  ENUMLOGFONTEXW elf{};
  NEWTEXTMETRICEXW ntm{};
  DWORD type = 0;
};

Entry truetype_entry(const fonts::FaceInfo &f, BYTE charset) {
  Entry e;
  LOGFONTW &lf = e.elf.elfLogFont;
  const double s = 2048.0 / f.units_per_em;  // the reference em of 2048 units
  LONG asc = static_cast<LONG>(f.win_ascent * s + 0.5), desc = static_cast<LONG>(f.win_descent * s + 0.5);
  lf.lfHeight = asc + desc;
  lf.lfWidth = static_cast<LONG>(f.avg_char_width * s + 0.5);
  lf.lfWeight = f.weight;
  lf.lfItalic = f.italic ? 255 : 0;
  lf.lfCharSet = charset;
  lf.lfOutPrecision = OUT_STROKE_PRECIS;
  lf.lfClipPrecision = CLIP_STROKE_PRECIS;
  lf.lfQuality = DRAFT_QUALITY;
  lf.lfPitchAndFamily = static_cast<BYTE>((f.fixed_pitch ? FIXED_PITCH : VARIABLE_PITCH) | f.family_class);
  copy_name(lf.lfFaceName, LF_FACESIZE, f.family);
  copy_name(e.elf.elfFullName, LF_FULLFACESIZE, f.full_name);
  copy_name(e.elf.elfStyle, LF_FACESIZE, f.style);
  copy_name(e.elf.elfScript, LF_FACESIZE, script_name(charset));
  NEWTEXTMETRICW &tm = e.ntm.ntmTm;
  tm.tmHeight = lf.lfHeight;
  tm.tmAscent = asc;
  tm.tmDescent = desc;
  tm.tmInternalLeading = lf.lfHeight - 2048;
  tm.tmExternalLeading = 0;
  tm.tmAveCharWidth = lf.lfWidth;
  tm.tmMaxCharWidth = static_cast<LONG>(f.max_advance * s + 0.5);
  tm.tmWeight = f.weight;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = static_cast<WCHAR>(f.first_char >= 2 ? f.first_char - 2 : 0);
  tm.tmLastChar = f.last_char;
  tm.tmDefaultChar = static_cast<WCHAR>(tm.tmFirstChar + 1);
  tm.tmBreakChar = 0x20;
  tm.tmItalic = lf.lfItalic;
  tm.tmPitchAndFamily =
      static_cast<BYTE>((f.fixed_pitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE | f.family_class);
  tm.tmCharSet = charset;
  tm.ntmFlags = (f.italic ? NTM_ITALIC : 0) | (f.weight >= FW_BOLD ? NTM_BOLD : 0) |
                (!f.italic && f.weight < FW_BOLD ? NTM_REGULAR : 0) | (f.truetype_outlines ? 0 : NTM_PS_OPENTYPE);
  tm.ntmSizeEM = 2048;
  tm.ntmCellHeight = static_cast<UINT>(lf.lfHeight);
  tm.ntmAvgWidth = static_cast<UINT>(lf.lfWidth);
  std::memcpy(e.ntm.ntmFontSig.fsUsb, f.unicode_ranges, sizeof f.unicode_ranges);
  std::memcpy(e.ntm.ntmFontSig.fsCsb, f.codepage_ranges, sizeof f.codepage_ranges);
  e.type = TRUETYPE_FONTTYPE;
  return e;
}

Entry device_entry(const DeviceFont &d) {
  Entry e;
  const IFIMETRICS &ifi = *d.ifi;
  LOGFONTW &lf = e.elf.elfLogFont;
  lf.lfHeight = ifi.fwdWinAscender + ifi.fwdWinDescender;
  lf.lfWidth = ifi.fwdAveCharWidth;
  lf.lfWeight = d.face.weight;
  lf.lfItalic = d.face.italic ? 255 : 0;
  lf.lfCharSet = d.face.charset;
  lf.lfOutPrecision = OUT_DEVICE_PRECIS;
  lf.lfPitchAndFamily = d.face.pitch_family;
  copy_name(lf.lfFaceName, LF_FACESIZE, d.face.family);
  copy_name(e.elf.elfFullName, LF_FULLFACESIZE, d.full_name.empty() ? d.face.family : d.full_name);
  copy_name(e.elf.elfStyle, LF_FACESIZE, d.style);
  copy_name(e.elf.elfScript, LF_FACESIZE, script_name(d.face.charset));
  NEWTEXTMETRICW &tm = e.ntm.ntmTm;
  tm.tmHeight = lf.lfHeight;
  tm.tmAscent = ifi.fwdWinAscender;
  tm.tmDescent = ifi.fwdWinDescender;
  tm.tmInternalLeading = std::max(0, lf.lfHeight - ifi.fwdUnitsPerEm);
  tm.tmAveCharWidth = ifi.fwdAveCharWidth;
  tm.tmMaxCharWidth = ifi.fwdMaxCharInc;
  tm.tmWeight = d.face.weight;
  tm.tmFirstChar = ifi.wcFirstChar;
  tm.tmLastChar = ifi.wcLastChar;
  tm.tmDefaultChar = ifi.wcDefaultChar;
  tm.tmBreakChar = ifi.wcBreakChar;
  tm.tmItalic = lf.lfItalic;
  tm.tmPitchAndFamily = static_cast<BYTE>(((d.face.pitch_family & 3) == FIXED_PITCH ? 0 : TMPF_FIXED_PITCH) |
                                          TMPF_DEVICE | (d.face.pitch_family & 0xF0));
  tm.tmCharSet = d.face.charset;
  tm.ntmSizeEM = static_cast<UINT>(ifi.fwdUnitsPerEm);
  tm.ntmCellHeight = static_cast<UINT>(lf.lfHeight);
  tm.ntmAvgWidth = static_cast<UINT>(lf.lfWidth);
  e.type = DEVICE_FONTTYPE;
  return e;
}

// The faces to report: one family (all its faces) or every family (its first face only, as
// EnumFontFamilies documents for a NULL or empty name).
std::vector<Entry> collect(Dc &dc, const std::u16string &family, BYTE charset, bool whole_families) {
  std::vector<Entry> out;
  std::set<std::u16string> seen;  // (upper-cased family + charset) already reported
  auto key = [](const std::u16string &f, BYTE cs) { return upper(f) + static_cast<char16_t>(cs); };
  for (auto &f : fonts::all_faces()) {
    if (f->not_enum) continue;
    if (!family.empty() && !iequals(f->family, family)) continue;
    for (BYTE cs : f->charsets) {
      if (charset != DEFAULT_CHARSET && cs != charset) continue;
      if (family.empty() && !whole_families && seen.count(key(f->family, cs))) continue;
      seen.insert(key(f->family, cs));
      out.push_back(truetype_entry(*f, cs));
      if (charset == DEFAULT_CHARSET && family.empty() && !whole_families) break;
    }
  }
  for (auto &d : dc_device_fonts(dc)) {
    if (!family.empty() && !iequals(d.face.family, family)) continue;
    if (charset != DEFAULT_CHARSET && d.face.charset != charset) continue;
    if (family.empty() && seen.count(key(d.face.family, d.face.charset))) continue;
    seen.insert(key(d.face.family, d.face.charset));
    out.push_back(device_entry(d));
  }
  return out;
}

int run(HDC hdc, const std::u16string &family, BYTE charset, bool whole, FONTENUMPROCW proc, LPARAM param) {
  if (!proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<Entry> entries;
  if (!with_dc(hdc, false, [&](Dc &dc) {
        entries = collect(dc, family, charset, whole);
        return true;
      }))
    return 0;
  // The callback runs without the DC locked: it may draw or ask for metrics on it.
  int last = 1;
  for (auto &e : entries) {
    last = proc(&e.elf.elfLogFont, reinterpret_cast<const TEXTMETRICW *>(&e.ntm), e.type, param);
    if (last == 0) break;
  }
  return last;
}

std::u16string name_of(LPCWSTR s) {
  std::u16string n;
  for (size_t i = 0; s && i < LF_FACESIZE && s[i]; ++i) n.push_back(s[i]);
  return n;
}

}  // namespace

WINGDIAPI int WINAPI EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lf, FONTENUMPROCW proc, LPARAM param, DWORD flags) {
  if (!lf || flags != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string fam = name_of(lf->lfFaceName);
  // A named family lists all its faces; no name lists every family once per character set.
  return run(hdc, fam, lf->lfCharSet, false, proc, param);
}

WINGDIAPI int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR family, FONTENUMPROCW proc, LPARAM param) {
  return run(hdc, name_of(family), DEFAULT_CHARSET, false, proc, param);
}

WINGDIAPI int WINAPI EnumFontsW(HDC hdc, LPCWSTR face, FONTENUMPROCW proc, LPARAM param) {
  return run(hdc, name_of(face), DEFAULT_CHARSET, false, proc, param);
}
