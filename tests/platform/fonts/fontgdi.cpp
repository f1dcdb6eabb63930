// FONTGDI: the font tests' graphics driver. A 1-bpp device surface (400 x 300 pixels at 100
// dpi) that hooks only DrvTextOut. Each DrvTextOut logs what it received: the font's type
// and face number, the string's flags and character increment, every glyph handle and
// position STROBJ_bEnum gives, whether glyph data came with them, and the size and FNV-1a
// checksum of the bytes FONTOBJ_pvTrueTypeFontFile answers.
//
// With the switch "devfonts" it offers two device fonts: face 1 "Test Roman" (proportional,
// average width 450 of 1000 units, widths not answered by DrvQueryAdvanceWidths) and face 2
// "Test Mono" (fixed pitch; DrvQueryAdvanceWidths answers 20 pixels for every glyph). Both
// cover the characters 0x20..0x7E, whose glyph handles are the characters themselves.
//
// With the switch "outlines" each DrvTextOut also logs, for the string's first glyph, its
// outline from FONTOBJ_cGetGlyphs(FO_PATHOBJ) (figures, closed figures, bounds in 28.4) and
// its bitmap's ink box (device pixels relative to the origin), and the class and matrix of
// FONTOBJ_pxoGetXform.
//
// Environment, read when the PDEV is enabled:
//   FONTDRV_LOG      POSIX path of the log; one line per call, appended.
//   FONTDRV_CONTROL  comma-separated switches ("devfonts").
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../printdrv/testdrv_support.h"

namespace {

constexpr DWORD kSignature = 0x544E4F46;  // "FONT"

bool g_devfonts = false;
bool g_outlines = false;

void log_line(const std::string &line) {
  const char *path = std::getenv("FONTDRV_LOG");
  if (!path || !*path) return;
  if (FILE *f = std::fopen(path, "a")) {
    std::fputs(line.c_str(), f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

std::string hex(ULONG v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", static_cast<unsigned>(v));
  return b;
}

struct Pdev {
  DWORD signature = kSignature;
  HDEV hdev = nullptr;
  HSURF hsurf = nullptr;
  HPALETTE hpal = nullptr;
};

// A device font's IFIMETRICS with its names right after the record.
struct DeviceIfi {
  IFIMETRICS ifi;
  WCHAR family[16];
  WCHAR style[8];
};

DeviceIfi make_ifi(const char16_t *family, bool fixed, FWORD ave) {
  DeviceIfi d;
  std::memset(&d, 0, sizeof d);
  IFIMETRICS &i = d.ifi;
  i.cjThis = sizeof d;
  for (int k = 0; family[k] && k < 15; ++k) d.family[k] = family[k];
  std::memcpy(d.style, u"Regular", sizeof u"Regular");
  i.dpwszFamilyName = offsetof(DeviceIfi, family);
  i.dpwszFaceName = offsetof(DeviceIfi, family);
  i.dpwszUniqueName = offsetof(DeviceIfi, family);
  i.dpwszStyleName = offsetof(DeviceIfi, style);
  i.jWinCharSet = ANSI_CHARSET;
  i.jWinPitchAndFamily = static_cast<BYTE>(fixed ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_ROMAN));
  i.usWinWeight = FW_NORMAL;
  i.fsSelection = FM_SEL_REGULAR;
  i.fwdUnitsPerEm = 1000;
  i.fwdWinAscender = 800;
  i.fwdWinDescender = 200;
  i.fwdMacAscender = 800;
  i.fwdMacDescender = -200;
  i.fwdTypoAscender = 800;
  i.fwdTypoDescender = -200;
  i.fwdAveCharWidth = ave;
  i.fwdMaxCharInc = fixed ? ave : 1000;
  i.fwdCapHeight = 700;
  i.fwdXHeight = 500;
  i.chFirstChar = 0x20;
  i.chLastChar = 0x7E;
  i.chDefaultChar = '?';
  i.chBreakChar = ' ';
  i.wcFirstChar = 0x20;
  i.wcLastChar = 0x7E;
  i.wcDefaultChar = '?';
  i.wcBreakChar = ' ';
  i.ptlBaseline = {1, 0};
  i.ptlAspect = {100, 100};
  i.ptlCaret = {0, 1};
  i.rclFontBox = {0, 800, 1000, -200};
  return d;
}

DeviceIfi g_ifi[2] = {make_ifi(u"Test Roman", false, 450), make_ifi(u"Test Mono", true, 600)};
FD_GLYPHSET g_glyphs = {sizeof(FD_GLYPHSET), GS_UNICODE_HANDLES, 0x5F, 1, {{0x20, 0x5F, nullptr}}};

// FNV-1a over the bytes.
ULONG checksum(const BYTE *p, ULONG n) {
  ULONG h = 2166136261u;
  for (ULONG i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

template <class F>
PFN as_pfn(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f));
}

DHPDEV APIENTRY DEnablePDEV(DEVMODEW *, LPWSTR, ULONG cpat, HSURF *patterns, ULONG cj_caps, ULONG *caps,
                            ULONG cj_devinfo, DEVINFO *devinfo, HDEV hdev, LPWSTR, HANDLE) {
  const char *c = std::getenv("FONTDRV_CONTROL");
  g_devfonts = c && std::strstr(c, "devfonts");
  g_outlines = c && std::strstr(c, "outlines");
  if (cj_caps < sizeof(GDIINFO) || cj_devinfo < sizeof(DEVINFO) || !caps || !devinfo) return nullptr;
  for (ULONG i = 0; i < cpat && patterns; ++i) patterns[i] = nullptr;
  auto *p = new Pdev;
  p->hdev = hdev;
  auto *gi = reinterpret_cast<GDIINFO *>(caps);
  std::memset(gi, 0, sizeof *gi);
  gi->ulVersion = 0x500;
  gi->ulTechnology = DT_RASPRINTER;
  gi->ulHorzSize = static_cast<ULONG>(-(400 * 254));
  gi->ulVertSize = static_cast<ULONG>(-(300 * 254));
  gi->ulHorzRes = 400;
  gi->ulVertRes = 300;
  gi->cBitsPixel = 1;
  gi->cPlanes = 1;
  gi->ulNumColors = 2;
  gi->ulLogPixelsX = gi->ulLogPixelsY = 100;
  gi->ulAspectX = gi->ulAspectY = 100;
  gi->ulAspectXY = 141;
  gi->szlPhysSize = {400, 300};
  gi->ulDevicePelsDPI = 100;
  std::memset(devinfo, 0, sizeof *devinfo);
  devinfo->flGraphicsCaps = GCAPS_DONTJOURNAL;
  devinfo->cFonts = g_devfonts ? 2 : 0;
  devinfo->iDitherFormat = BMF_1BPP;
  ULONG entries[2] = {0x000000, 0xFFFFFF};
  p->hpal = EngCreatePalette(PAL_INDEXED, 2, entries, 0, 0, 0);
  devinfo->hpalDefault = p->hpal;
  return reinterpret_cast<DHPDEV>(p);
}

VOID APIENTRY DCompletePDEV(DHPDEV, HDEV) {}

VOID APIENTRY DDisablePDEV(DHPDEV d) {
  auto *p = reinterpret_cast<Pdev *>(d);
  if (!p || p->signature != kSignature) return;
  if (p->hpal) EngDeletePalette(p->hpal);
  p->signature = 0;
  delete p;
}

HSURF APIENTRY DEnableSurface(DHPDEV d) {
  auto *p = reinterpret_cast<Pdev *>(d);
  HSURF s = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(p), SIZEL{400, 300}, BMF_1BPP);
  if (!s || !EngAssociateSurface(s, p->hdev, HOOK_TEXTOUT)) return nullptr;
  p->hsurf = s;
  return s;
}

VOID APIENTRY DDisableSurface(DHPDEV d) {
  auto *p = reinterpret_cast<Pdev *>(d);
  if (p && p->hsurf) EngDeleteSurface(p->hsurf);
  if (p) p->hsurf = nullptr;
}

BOOL APIENTRY DStartDoc(SURFOBJ *, LPWSTR, DWORD) { return TRUE; }
BOOL APIENTRY DEndDoc(SURFOBJ *, FLONG) { return TRUE; }
BOOL APIENTRY DStartPage(SURFOBJ *) { return TRUE; }
BOOL APIENTRY DSendPage(SURFOBJ *) { return TRUE; }

PIFIMETRICS APIENTRY DQueryFont(DHPDEV, ULONG_PTR file, ULONG face, ULONG_PTR *id) {
  if (id) *id = 0;
  if (!g_devfonts) return nullptr;
  if (file == 0 && face == 0) return reinterpret_cast<PIFIMETRICS>(static_cast<ULONG_PTR>(2));
  if (face < 1 || face > 2) return nullptr;
  return &g_ifi[face - 1].ifi;
}

PVOID APIENTRY DQueryFontTree(DHPDEV, ULONG_PTR, ULONG face, ULONG mode, ULONG_PTR *id) {
  if (id) *id = 0;
  if (!g_devfonts || face < 1 || face > 2) return nullptr;
  return mode == QFT_GLYPHSET ? &g_glyphs : nullptr;
}

BOOL APIENTRY DQueryAdvanceWidths(DHPDEV, FONTOBJ *pfo, ULONG mode, HGLYPH *phg, PVOID widths, ULONG c) {
  log_line("DrvQueryAdvanceWidths face=" + std::to_string(pfo ? pfo->iFace : 0) + " mode=" + std::to_string(mode) +
           " n=" + std::to_string(c));
  if (!pfo || pfo->iFace != 2 || !phg || !widths) return FALSE;
  auto *w = static_cast<USHORT *>(widths);
  for (ULONG i = 0; i < c; ++i) w[i] = 20 << 4;  // 12.4 fixed point
  return TRUE;
}

// The first glyph's outline, bitmap ink and the font's transform, as " outline=..." text.
std::string outline_of(FONTOBJ *pfo, STROBJ *pstro) {
  std::string s;
  XFORMOBJ *xo = FONTOBJ_pxoGetXform(pfo);
  XFORML m{};
  const ULONG cls = xo ? XFORMOBJ_iGetXform(xo, &m) : 0xFFFFFFFF;
  char buf[160];
  std::snprintf(buf, sizeof buf, " xform=%lu,%.4f,%.4f,%.4f,%.4f", static_cast<unsigned long>(cls), m.eM11, m.eM12,
                m.eM21, m.eM22);
  s += buf;
  STROBJ_vEnumStart(pstro);
  ULONG n = 0;
  GLYPHPOS *gp = nullptr;
  STROBJ_bEnum(pstro, &n, &gp);
  STROBJ_vEnumStart(pstro);
  if (!gp || !n) return s;
  HGLYPH hg = gp[0].hg;
  GLYPHDATA *gd = nullptr;
  if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID *>(&gd)) == 1 && gd && gd->gdf.pgb) {
    const GLYPHBITS *gb = gd->gdf.pgb;
    const LONG row = (gb->sizlBitmap.cx + 7) / 8;
    LONG l = 1 << 30, t = 1 << 30, r = -(1 << 30), b = -(1 << 30);
    for (LONG y = 0; y < gb->sizlBitmap.cy; ++y)
      for (LONG x = 0; x < gb->sizlBitmap.cx; ++x)
        if (gb->aj[y * row + x / 8] & (0x80 >> (x % 8))) {
          l = std::min(l, x), r = std::max(r, x + 1), t = std::min(t, y), b = std::max(b, y + 1);
        }
    std::snprintf(buf, sizeof buf, " ink=%ld,%ld,%ld,%ld", static_cast<long>(l + gb->ptlOrigin.x),
                  static_cast<long>(t + gb->ptlOrigin.y), static_cast<long>(r + gb->ptlOrigin.x),
                  static_cast<long>(b + gb->ptlOrigin.y));
    s += buf;
  }
  gd = nullptr;
  if (FONTOBJ_cGetGlyphs(pfo, FO_PATHOBJ, 1, &hg, reinterpret_cast<PVOID *>(&gd)) != 1 || !gd || !gd->gdf.ppo)
    return s + " outline=none";
  PATHOBJ *po = gd->gdf.ppo;
  RECTFX box{};
  PATHOBJ_vGetBounds(po, &box);
  int figures = 0, closed = 0;
  PATHOBJ_vEnumStart(po);
  PATHDATA pd{};
  BOOL more;
  int guard = 0;
  do {
    more = PATHOBJ_bEnum(po, &pd);
    if (pd.flags & PD_BEGINSUBPATH) ++figures;
    if (pd.flags & PD_CLOSEFIGURE) ++closed;
  } while (more && ++guard < 100000);
  std::snprintf(buf, sizeof buf, " outline=%d,%d bounds=%ld,%ld,%ld,%ld", figures, closed, static_cast<long>(box.xLeft),
                static_cast<long>(box.yTop), static_cast<long>(box.xRight), static_cast<long>(box.yBottom));
  return s + buf;
}

BOOL APIENTRY DTextOut(SURFOBJ *, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *, RECTL *, RECTL *, BRUSHOBJ *, BRUSHOBJ *,
                       POINTL *, MIX) {
  std::string s = "DrvTextOut";
  if (!pstro || !pfo) {
    log_line(s + " null");
    return TRUE;
  }
  s += " type=" + hex(pfo->flFontType) + " face=" + std::to_string(pfo->iFace) + " n=" +
       std::to_string(pstro->cGlyphs) + " accel=" + hex(pstro->flAccel) + " inc=" + std::to_string(pstro->ulCharInc);
  std::string pos, hg;
  int with_data = 0, total = 0, batches = 0;
  STROBJ_vEnumStart(pstro);
  BOOL more;
  do {
    ULONG n = 0;
    GLYPHPOS *gp = nullptr;
    more = STROBJ_bEnum(pstro, &n, &gp);
    for (ULONG i = 0; gp && i < n; ++i, ++total) {
      pos += std::to_string(gp[i].ptl.x) + "," + std::to_string(gp[i].ptl.y) + ";";
      hg += hex(gp[i].hg) + ";";
      if (gp[i].pgdf) ++with_data;
    }
  } while (more && ++batches < 10000);
  s += " enum=" + std::to_string(total) + " data=" + std::to_string(with_data) + " pos=" + pos + " hg=" + hg;
  ULONG size = 0;
  auto *file = static_cast<const BYTE *>(FONTOBJ_pvTrueTypeFontFile(pfo, &size));
  s += " ttsize=" + std::to_string(file ? size : 0) + " ttsum=" + hex(file ? checksum(file, size) : 0);
  if (g_outlines) s += outline_of(pfo, pstro);
  log_line(s);
  return TRUE;
}

}  // namespace

TESTDRV_EXPORT BOOL WINAPI FontGdiEntry(HINSTANCE, DWORD, LPVOID) { return TRUE; }

TESTDRV_EXPORT BOOL APIENTRY DrvQueryDriverInfo(DWORD mode, PVOID buffer, DWORD cb, PDWORD needed) {
  return testdrv::query_driver_info(mode, buffer, cb, needed);
}

TESTDRV_EXPORT BOOL APIENTRY DrvEnableDriver(ULONG, ULONG cj, DRVENABLEDATA *ded) {
  if (cj < sizeof(DRVENABLEDATA) || !ded) return FALSE;
  static const DRVFN fns[] = {
      {INDEX_DrvEnablePDEV, as_pfn(DEnablePDEV)},
      {INDEX_DrvCompletePDEV, as_pfn(DCompletePDEV)},
      {INDEX_DrvDisablePDEV, as_pfn(DDisablePDEV)},
      {INDEX_DrvEnableSurface, as_pfn(DEnableSurface)},
      {INDEX_DrvDisableSurface, as_pfn(DDisableSurface)},
      {INDEX_DrvStartDoc, as_pfn(DStartDoc)},
      {INDEX_DrvEndDoc, as_pfn(DEndDoc)},
      {INDEX_DrvStartPage, as_pfn(DStartPage)},
      {INDEX_DrvSendPage, as_pfn(DSendPage)},
      {INDEX_DrvQueryFont, as_pfn(DQueryFont)},
      {INDEX_DrvQueryFontTree, as_pfn(DQueryFontTree)},
      {INDEX_DrvQueryAdvanceWidths, as_pfn(DQueryAdvanceWidths)},
      {INDEX_DrvTextOut, as_pfn(DTextOut)},
  };
  ded->iDriverVersion = DDI_DRIVER_VERSION_NT5;
  ded->c = sizeof fns / sizeof fns[0];
  ded->pdrvfn = const_cast<DRVFN *>(fns);
  return TRUE;
}

TESTDRV_EXPORT VOID APIENTRY DrvDisableDriver() {}
