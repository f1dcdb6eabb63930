// DRAWGDI: the drawing tests' graphics driver. A small page (96 x 64 pixels at 100 dpi by
// default), 1 bpp with a black-and-white palette or 24 bpp with a BGR palette, on a device
// surface or a bitmap surface (whole page, or bands when asked). Every drawing hook logs the
// DDI objects it received (path batches in 28.4, clip complexity and rectangles, brush colour
// or realisation, transform, line attributes, mix, ROP4, colour translation) and then draws
// through the engine when its surface has bits, or answers TRUE. The page (assembled from the
// bands) is written to a file at the end of each page.
//
// Environment, read when the PDEV is enabled:
//   DRAWDRV_LOG      POSIX path of the log; one line per call, appended.
//   DRAWDRV_CONTROL  comma-separated switches:
//     hooks=HEX        the EngAssociateSurface hook mask (default: every drawing hook)
//     caps=HEX         DEVINFO.flGraphicsCaps (default: Béziers, wide lines, both fill modes)
//     surface=bitmap   a bitmap surface instead of a device surface
//     bands=N          with surface=bitmap: mark it for banding, N bands per page
//     bpp=24           24 bpp (BGR) instead of 1 bpp
//     size=WxH         page size in pixels
//     refuse=A+B       the named hooks (StrokePath, FillPath, ...) log and answer FALSE
//     punt             hooks on a device surface call the engine too
//     out=PATH         where the page bitmap goes: "DRAWPAGE w h bpp stride\n" then the rows
//     dither=WxH       DEVINFO's dither cell (cxDither, cyDither); DrvDitherColor then answers
//                      ditheranswer=N (default 2, DCR_HALFTONE); for DCR_DRIVER it fills the
//                      cell with vertical stripes, ink on even columns
//     style=X/Y/D      GDIINFO xStyleStep, yStyleStep, denStyleStep (default 0/0/0)
//     dpi=N            the device's resolution (default 100)
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "../printdrv/testdrv_support.h"

namespace {

constexpr DWORD kSignature = 0x57415244;  // "DRAW"

std::string g_control;

bool control(const char *name, std::string *value = nullptr) {
  std::string all = g_control, want = name;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(',', start);
    if (end == std::string::npos) end = all.size();
    std::string item = all.substr(start, end - start);
    size_t eq = item.find('=');
    if (item.substr(0, eq) == want) {
      if (value) *value = eq == std::string::npos ? "" : item.substr(eq + 1);
      return true;
    }
    start = end + 1;
  }
  return false;
}

void log_line(const std::string &line) {
  const char *path = std::getenv("DRAWDRV_LOG");
  if (!path || !*path) return;
  static std::mutex mu;
  std::lock_guard<std::mutex> g(mu);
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
std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}
std::string rect(const RECTL &r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}
std::string pt(const POINTL *p) { return p ? std::to_string(p->x) + "," + std::to_string(p->y) : "null"; }

struct Pdev {
  DWORD signature = kSignature;
  HDEV hdev = nullptr;
  HSURF hsurf = nullptr;
  HPALETTE hpal = nullptr;
  LONG width = 96, height = 64;
  ULONG format = BMF_1BPP;
  bool bitmap = false;
  int bands = 0, band = 0;
  LONG band_height = 0;
  FLONG hooks = 0;
  std::vector<BYTE> page;  // the assembled page of a banding surface
  LONG stride = 0;
  std::string refuse;
  int realizations = 0;
  int dither_cx = 0, dither_cy = 0;
  ULONG dither_answer = 2;
};

Pdev *pdev_of(SURFOBJ *so) {
  auto *p = so ? reinterpret_cast<Pdev *>(so->dhpdev) : nullptr;
  return p && p->signature == kSignature ? p : nullptr;
}

bool refused(SURFOBJ *so, const char *hook) {
  Pdev *p = pdev_of(so);
  if (!p) return false;
  std::string r = "+" + p->refuse + "+";
  return r.find(std::string("+") + hook + "+") != std::string::npos;
}

// Draws through the engine when the surface has bits (or, with "punt", always: the engine
// then renders for the device surface); a device surface otherwise takes it as drawn.
bool has_bits(SURFOBJ *so) { return so && so->iType == STYPE_BITMAP && so->pvScan0; }
bool engine_draws(SURFOBJ *so) { return has_bits(so) || control("punt"); }

std::string path_desc(PATHOBJ *ppo) {
  if (!ppo) return "path=null";
  std::string s = "path=";
  PATHOBJ_vEnumStart(ppo);
  PATHDATA pd;
  BOOL more;
  int batches = 0;
  do {
    more = PATHOBJ_bEnum(ppo, &pd);
    if (batches++) s += "|";
    s += hex(pd.flags) + ":";
    for (ULONG i = 0; i < pd.count; ++i) {
      if (i) s += ";";
      s += std::to_string(pd.pptfx[i].x) + "," + std::to_string(pd.pptfx[i].y);
    }
  } while (more && batches < 1000);
  RECTFX b;
  PATHOBJ_vGetBounds(ppo, &b);
  s += " pfl=" + hex(ppo->fl) + " curves=" + std::to_string(ppo->cCurves) + " pbounds=" + std::to_string(b.xLeft) +
       "," + std::to_string(b.yTop) + "," + std::to_string(b.xRight) + "," + std::to_string(b.yBottom);
  return s;
}

std::string clip_desc(CLIPOBJ *pco) {
  if (!pco) return "clip=null";
  std::string s = "clip=" + std::to_string(pco->iDComplexity) + "/" + std::to_string(pco->iFComplexity) +
                  " bounds=" + rect(pco->rclBounds) + " uniq=" + std::to_string(pco->iUniq);
  if (pco->iDComplexity == DC_COMPLEX) {
    // Two rectangles per call, so the batching is exercised.
    struct {
      ULONG c;
      RECTL r[2];
    } buf;
    ULONG n = CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, CD_RIGHTDOWN, 0);
    s += " n=" + std::to_string(n) + " rects=";
    BOOL more;
    int guard = 0;
    do {
      more = CLIPOBJ_bEnum(pco, sizeof buf, reinterpret_cast<ULONG *>(&buf));
      for (ULONG i = 0; i < buf.c; ++i) s += rect(buf.r[i]) + "/";
    } while (more && ++guard < 10000);
  }
  return s;
}

std::string brush_desc(BRUSHOBJ *pbo) {
  if (!pbo) return "brush=null";
  if (pbo->iSolidColor != 0xFFFFFFFF) return "brush=solid:" + hex(pbo->iSolidColor);
  auto *rb = static_cast<ULONG *>(BRUSHOBJ_pvGetRbrush(pbo));
  return "brush=rb:" + (rb ? std::to_string(rb[0]) : std::string("none")) +
         " color=" + hex(BRUSHOBJ_ulGetBrushColor(pbo));
}

std::string xform_desc(XFORMOBJ *pxo) {
  if (!pxo) return "xform=null";
  XFORML x;
  ULONG c = XFORMOBJ_iGetXform(pxo, &x);
  POINTL v[2] = {{16, 0}, {0, 16}};
  POINTL out[2];
  XFORMOBJ_bApplyXform(pxo, XF_LTOL, 2, v, out);
  return "xform=" + std::to_string(c) + ":" + num(x.eM11) + "," + num(x.eM12) + "," + num(x.eM21) + "," +
         num(x.eM22) + "," + num(x.eDx) + "," + num(x.eDy) + " v16=" + pt(&out[0]) + ";" + pt(&out[1]);
}

std::string la_desc(LINEATTRS *la) {
  if (!la) return "la=null";
  std::string s = "la=" + hex(la->fl) + " join=" + std::to_string(la->iJoin) + " cap=" + std::to_string(la->iEndCap);
  s += (la->fl & LA_GEOMETRIC) ? " w=" + num(la->elWidth.e) : " w=" + std::to_string(la->elWidth.l);
  s += " miter=" + num(la->eMiterLimit) + " style=";
  for (ULONG i = 0; i < la->cstyle && la->pstyle; ++i)
    s += ((la->fl & LA_GEOMETRIC) ? num(la->pstyle[i].e) : std::to_string(la->pstyle[i].l)) + "/";
  return s;
}

std::string xlate_desc(XLATEOBJ *x) {
  if (!x) return "xlate=null";
  std::string s = "xlate=" + hex(x->flXlate) + " src=" + std::to_string(x->iSrcType) + " dst=" +
                  std::to_string(x->iDstType) + " map=";
  for (ULONG i = 0; i < 2; ++i) s += hex(XLATEOBJ_iXlate(x, i)) + "/";
  ULONG pal[4] = {};
  ULONG n = XLATEOBJ_cGetPalette(x, XO_SRCPALETTE, 4, pal);
  s += " srcpal=";
  for (ULONG i = 0; i < n; ++i) s += hex(pal[i]) + "/";
  return s;
}

std::string surf_desc(const char *name, SURFOBJ *so) {
  if (!so) return std::string(name) + "=null";
  return std::string(name) + "=" + std::to_string(so->sizlBitmap.cx) + "x" + std::to_string(so->sizlBitmap.cy) +
         "/" + std::to_string(so->iBitmapFormat) + "/t" + std::to_string(so->iType);
}

template <class F>
PFN as_pfn(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f));
}

// ---- PDEV and surface ----

DHPDEV APIENTRY DEnablePDEV(DEVMODEW *, LPWSTR, ULONG cpat, HSURF *patterns, ULONG cj_caps, ULONG *caps,
                            ULONG cj_devinfo, DEVINFO *devinfo, HDEV hdev, LPWSTR, HANDLE) {
  const char *c = std::getenv("DRAWDRV_CONTROL");
  g_control = c ? c : "";
  if (cj_caps < sizeof(GDIINFO) || cj_devinfo < sizeof(DEVINFO) || !caps || !devinfo) return nullptr;
  for (ULONG i = 0; i < cpat && patterns; ++i) patterns[i] = nullptr;
  auto *p = new Pdev;
  std::string v;
  if (control("size", &v)) std::sscanf(v.c_str(), "%dx%d", &p->width, &p->height);
  if (control("bpp", &v) && v == "24") p->format = BMF_24BPP;
  p->bitmap = control("surface", &v) && v == "bitmap";
  if (control("bands", &v)) p->bands = std::max(1, std::atoi(v.c_str()));
  p->hooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_PLGBLT | HOOK_TEXTOUT | HOOK_PAINT | HOOK_STROKEPATH |
             HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_LINETO | HOOK_COPYBITS | HOOK_STRETCHBLTROP |
             HOOK_TRANSPARENTBLT | HOOK_ALPHABLEND | HOOK_GRADIENTFILL;
  if (control("hooks", &v)) p->hooks = static_cast<FLONG>(std::strtoul(v.c_str(), nullptr, 16));
  if (control("refuse", &v)) p->refuse = v;
  p->hdev = hdev;

  auto *gi = reinterpret_cast<GDIINFO *>(caps);
  std::memset(gi, 0, sizeof *gi);
  gi->ulVersion = 0x500;
  gi->ulTechnology = DT_RASPRINTER;
  LONG dpi = 100;
  if (control("dpi", &v)) dpi = std::max(1, std::atoi(v.c_str()));
  // Micrometres, negative: the page is width / dpi inches wide.
  gi->ulHorzSize = static_cast<ULONG>(-static_cast<LONG>(static_cast<long long>(p->width) * 25400 / dpi));
  gi->ulVertSize = static_cast<ULONG>(-static_cast<LONG>(static_cast<long long>(p->height) * 25400 / dpi));
  gi->ulHorzRes = static_cast<ULONG>(p->width);
  gi->ulVertRes = static_cast<ULONG>(p->height);
  gi->cBitsPixel = p->format == BMF_24BPP ? 24 : 1;
  gi->cPlanes = 1;
  gi->ulNumColors = p->format == BMF_24BPP ? 0xFFFFFF : 2;
  gi->ulLogPixelsX = gi->ulLogPixelsY = static_cast<ULONG>(dpi);
  gi->ulAspectX = gi->ulAspectY = 100;
  gi->ulAspectXY = 141;
  gi->szlPhysSize = {p->width, p->height};
  gi->ulDevicePelsDPI = static_cast<ULONG>(dpi);
  if (control("style", &v)) {
    int sx = 0, sy = 0, den = 0;
    std::sscanf(v.c_str(), "%d/%d/%d", &sx, &sy, &den);
    gi->xStyleStep = sx;
    gi->yStyleStep = sy;
    gi->denStyleStep = den;
  }

  std::memset(devinfo, 0, sizeof *devinfo);
  devinfo->flGraphicsCaps =
      GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL | GCAPS_DONTJOURNAL;
  if (control("caps", &v)) devinfo->flGraphicsCaps = static_cast<FLONG>(std::strtoul(v.c_str(), nullptr, 16));
  devinfo->cFonts = 0;
  devinfo->iDitherFormat = p->format;
  if (p->format == BMF_24BPP) {
    p->hpal = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  } else {
    ULONG entries[2] = {0x000000, 0xFFFFFF};
    p->hpal = EngCreatePalette(PAL_INDEXED, 2, entries, 0, 0, 0);
  }
  devinfo->hpalDefault = p->hpal;
  if (control("dither", &v)) {
    int dx = 0, dy = 0;
    std::sscanf(v.c_str(), "%dx%d", &dx, &dy);
    devinfo->cxDither = static_cast<USHORT>(dx);
    devinfo->cyDither = static_cast<USHORT>(dy);
    p->dither_cx = dx;
    p->dither_cy = dy;
  }
  if (control("ditheranswer", &v)) p->dither_answer = static_cast<ULONG>(std::atoi(v.c_str()));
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
  HSURF s;
  if (p->bitmap) {
    LONG h = p->bands > 0 ? (p->height + p->bands - 1) / p->bands : p->height;
    p->band_height = h;
    s = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{p->width, h}, 0, p->format, BMF_TOPDOWN, nullptr));
  } else {
    s = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(p), SIZEL{p->width, p->height}, p->format);
  }
  if (!s || !EngAssociateSurface(s, p->hdev, p->hooks) || (p->bands > 0 && !EngMarkBandingSurface(s))) return nullptr;
  if (p->bitmap) {
    SURFOBJ *so = EngLockSurface(s);
    RECTL all{0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy};
    EngEraseSurface(so, &all, 0xFFFFFFFF);
    p->stride = so->lDelta;
    EngUnlockSurface(so);
  }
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
BOOL APIENTRY DStartPage(SURFOBJ *) {
  log_line("DrvStartPage");
  return TRUE;
}

void write_page(Pdev *p, const BYTE *rows, LONG stride) {
  std::string path;
  if (!control("out", &path)) return;
  if (FILE *f = std::fopen(path.c_str(), "wb")) {
    std::fprintf(f, "DRAWPAGE %d %d %d %d\n", static_cast<int>(p->width), static_cast<int>(p->height),
                 p->format == BMF_24BPP ? 24 : 1, static_cast<int>(stride));
    std::fwrite(rows, 1, static_cast<size_t>(stride) * static_cast<size_t>(p->height), f);
    std::fclose(f);
  }
}

BOOL APIENTRY DSendPage(SURFOBJ *so) {
  Pdev *p = pdev_of(so);
  log_line("DrvSendPage");
  if (p && has_bits(so)) {
    write_page(p, static_cast<BYTE *>(so->pvScan0), so->lDelta);
    RECTL all{0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy};
    EngEraseSurface(so, &all, 0xFFFFFFFF);
  }
  return TRUE;
}

BOOL APIENTRY DStartBanding(SURFOBJ *so, POINTL *origin) {
  Pdev *p = pdev_of(so);
  if (!p || !origin) return FALSE;
  p->band = 0;
  p->page.assign(static_cast<size_t>(p->stride) * static_cast<size_t>(p->height), 0xFF);
  *origin = POINTL{0, 0};
  log_line("DrvStartBanding");
  return TRUE;
}

BOOL APIENTRY DNextBand(SURFOBJ *so, POINTL *origin) {
  Pdev *p = pdev_of(so);
  if (!p || !origin) return FALSE;
  // Keep what the band received, then clear it for the next one.
  LONG y0 = p->band * p->band_height;
  for (LONG y = 0; y < so->sizlBitmap.cy && y0 + y < p->height; ++y)
    std::memcpy(&p->page[static_cast<size_t>((y0 + y) * p->stride)],
                static_cast<BYTE *>(so->pvScan0) + static_cast<ptrdiff_t>(y) * so->lDelta, static_cast<size_t>(p->stride));
  RECTL all{0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy};
  EngEraseSurface(so, &all, 0xFFFFFFFF);
  if (++p->band < p->bands) {
    *origin = POINTL{0, p->band * p->band_height};
  } else {
    *origin = POINTL{-1, -1};
    write_page(p, p->page.data(), p->stride);
  }
  log_line("DrvNextBand y=" + std::to_string(origin->y));
  return TRUE;
}

// ---- Drawing hooks ----

ULONG APIENTRY DDitherColor(DHPDEV d, ULONG mode, ULONG rgb, ULONG *pul) {
  auto *p = reinterpret_cast<Pdev *>(d);
  log_line("DrvDitherColor mode=" + std::to_string(mode) + " rgb=" + hex(rgb));
  if (!p || p->signature != kSignature || !pul) return 2;
  if (p->dither_answer == 1) {
    // The standard bitmap the engine sized: rows of whole dwords, a 0 bit is ink.
    const size_t row = ((static_cast<size_t>(p->dither_cx) + 31) / 32) * 4;
    auto *bytes = reinterpret_cast<BYTE *>(pul);
    for (int y = 0; y < p->dither_cy; ++y) std::memset(bytes + row * static_cast<size_t>(y), 0x55, row);
  }
  return p->dither_answer;
}

BOOL APIENTRY DRealizeBrush(BRUSHOBJ *pbo, SURFOBJ *trg, SURFOBJ *pat, SURFOBJ *mask, XLATEOBJ *xlo, ULONG hatch) {
  Pdev *p = pdev_of(trg);
  std::string s = "DrvRealizeBrush hatch=" + std::to_string(hatch) + " " + surf_desc("pat", pat) +
                  " mask=" + (mask ? "1" : "0") + " " + xlate_desc(xlo) + " rows=";
  if (pat && pat->pvScan0)
    for (LONG y = 0; y < pat->sizlBitmap.cy && y < 8; ++y)
      s += hex(static_cast<BYTE *>(pat->pvScan0)[static_cast<ptrdiff_t>(y) * pat->lDelta]) + "/";
  if (pat) s += std::string(" dir=") + (pat->lDelta < 0 ? "up" : "down");
  log_line(s);
  if (refused(trg, "RealizeBrush")) return FALSE;
  auto *rb = static_cast<ULONG *>(BRUSHOBJ_pvAllocRbrush(pbo, 2 * sizeof(ULONG)));
  if (!rb) return FALSE;
  rb[0] = p ? static_cast<ULONG>(++p->realizations) : 0;
  rb[1] = hatch;
  return TRUE;
}

BOOL APIENTRY DStrokePath(SURFOBJ *so, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pbo, POINTL *org,
                          LINEATTRS *la, MIX mix) {
  log_line("DrvStrokePath " + path_desc(ppo) + " " + clip_desc(pco) + " " + xform_desc(pxo) + " " + brush_desc(pbo) +
           " org=" + pt(org) + " " + la_desc(la) + " mix=" + hex(mix));
  if (refused(so, "StrokePath")) return FALSE;
  return engine_draws(so) ? EngStrokePath(so, ppo, pco, pxo, pbo, org, la, mix) : TRUE;
}

BOOL APIENTRY DFillPath(SURFOBJ *so, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *org, MIX mix, FLONG opts) {
  log_line("DrvFillPath " + path_desc(ppo) + " " + clip_desc(pco) + " " + brush_desc(pbo) + " org=" + pt(org) +
           " mix=" + hex(mix) + " opts=" + std::to_string(opts));
  if (refused(so, "FillPath")) return FALSE;
  return engine_draws(so) ? EngFillPath(so, ppo, pco, pbo, org, mix, opts) : TRUE;
}

BOOL APIENTRY DStrokeAndFillPath(SURFOBJ *so, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *stroke,
                                 LINEATTRS *la, BRUSHOBJ *fill, POINTL *org, MIX mix, FLONG opts) {
  log_line("DrvStrokeAndFillPath " + path_desc(ppo) + " " + clip_desc(pco) + " " + xform_desc(pxo) + " stroke:" +
           brush_desc(stroke) + " fill:" + brush_desc(fill) + " " + la_desc(la) + " mix=" + hex(mix) +
           " opts=" + std::to_string(opts));
  if (refused(so, "StrokeAndFillPath")) return FALSE;
  return engine_draws(so) ? EngStrokeAndFillPath(so, ppo, pco, pxo, stroke, la, fill, org, mix, opts) : TRUE;
}

BOOL APIENTRY DPaint(SURFOBJ *so, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *org, MIX mix) {
  log_line("DrvPaint " + clip_desc(pco) + " " + brush_desc(pbo) + " org=" + pt(org) + " mix=" + hex(mix));
  if (refused(so, "Paint")) return FALSE;
  return engine_draws(so) ? EngPaint(so, pco, pbo, org, mix) : TRUE;
}

BOOL APIENTRY DLineTo(SURFOBJ *so, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL *bounds,
                      MIX mix) {
  log_line("DrvLineTo " + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
           std::to_string(y2) + " " + clip_desc(pco) + " " + brush_desc(pbo) + " mix=" + hex(mix));
  if (refused(so, "LineTo")) return FALSE;
  return engine_draws(so) ? EngLineTo(so, pco, pbo, x1, y1, x2, y2, bounds, mix) : TRUE;
}

BOOL APIENTRY DBitBlt(SURFOBJ *trg, SURFOBJ *src, SURFOBJ *mask, CLIPOBJ *pco, XLATEOBJ *xlo, RECTL *r, POINTL *sp,
                      POINTL *mp, BRUSHOBJ *pbo, POINTL *org, ROP4 rop4) {
  log_line("DrvBitBlt trg=" + rect(*r) + " " + surf_desc("src", src) + " sp=" + pt(sp) + " " + surf_desc("mask", mask) +
           " mp=" + pt(mp) + " " + clip_desc(pco) + " " + xlate_desc(xlo) + " " +
           (pbo ? brush_desc(pbo) : std::string("brush=null")) + " org=" + pt(org) + " rop4=" + hex(rop4));
  if (refused(trg, "BitBlt")) return FALSE;
  return engine_draws(trg) ? EngBitBlt(trg, src, mask, pco, xlo, r, sp, mp, pbo, org, rop4) : TRUE;
}

BOOL APIENTRY DCopyBits(SURFOBJ *dst, SURFOBJ *src, CLIPOBJ *pco, XLATEOBJ *xlo, RECTL *r, POINTL *sp) {
  log_line("DrvCopyBits trg=" + rect(*r) + " " + surf_desc("src", src) + " sp=" + pt(sp) + " " + clip_desc(pco) + " " +
           xlate_desc(xlo));
  if (refused(dst, "CopyBits")) return FALSE;
  // Copies onto the device surface are where the engine's pixels arrive: never punted.
  return has_bits(dst) ? EngCopyBits(dst, src, pco, xlo, r, sp) : TRUE;
}

// A colour adjustment as its 24 bytes in hex, or "null".
std::string ca_desc(const COLORADJUSTMENT *ca) {
  if (!ca) return "null";
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  const BYTE *p = reinterpret_cast<const BYTE *>(ca);
  for (size_t i = 0; i < sizeof(COLORADJUSTMENT); ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

BOOL APIENTRY DStretchBlt(SURFOBJ *dst, SURFOBJ *src, SURFOBJ *mask, CLIPOBJ *pco, XLATEOBJ *xlo,
                          COLORADJUSTMENT *ca, POINTL *ht, RECTL *rd, RECTL *rs, POINTL *mp, ULONG mode) {
  log_line("DrvStretchBlt dst=" + rect(*rd) + " srcr=" + rect(*rs) + " " + surf_desc("src", src) + " " +
           surf_desc("mask", mask) + " " + clip_desc(pco) + " " + xlate_desc(xlo) + " ht=" + pt(ht) +
           " mode=" + std::to_string(mode) + " ca=" + ca_desc(ca));
  if (refused(dst, "StretchBlt")) return FALSE;
  return engine_draws(dst) ? EngStretchBlt(dst, src, mask, pco, xlo, ca, ht, rd, rs, mp, mode) : TRUE;
}

BOOL APIENTRY DStretchBltROP(SURFOBJ *dst, SURFOBJ *src, SURFOBJ *mask, CLIPOBJ *pco, XLATEOBJ *xlo,
                             COLORADJUSTMENT *ca, POINTL *ht, RECTL *rd, RECTL *rs, POINTL *mp, ULONG mode,
                             BRUSHOBJ *pbo, DWORD rop4) {
  log_line("DrvStretchBltROP dst=" + rect(*rd) + " srcr=" + rect(*rs) + " " + surf_desc("src", src) + " " +
           clip_desc(pco) + " mode=" + std::to_string(mode) + " rop4=" + hex(rop4) + " " +
           (pbo ? brush_desc(pbo) : std::string("brush=null")) + " ca=" + ca_desc(ca));
  if (refused(dst, "StretchBltROP")) return FALSE;
  return engine_draws(dst) ? EngStretchBltROP(dst, src, mask, pco, xlo, ca, ht, rd, rs, mp, mode, pbo, rop4) : TRUE;
}

BOOL APIENTRY DPlgBlt(SURFOBJ *trg, SURFOBJ *src, SURFOBJ *mask, CLIPOBJ *pco, XLATEOBJ *xlo, COLORADJUSTMENT *ca,
                      POINTL *org, POINTFIX *pts, RECTL *rs, POINTL *mp, ULONG mode) {
  log_line("DrvPlgBlt pts=" + std::to_string(pts[0].x) + "," + std::to_string(pts[0].y) + ";" +
           std::to_string(pts[1].x) + "," + std::to_string(pts[1].y) + ";" + std::to_string(pts[2].x) + "," +
           std::to_string(pts[2].y) + " srcr=" + rect(*rs) + " " + clip_desc(pco));
  if (refused(trg, "PlgBlt")) return FALSE;
  return engine_draws(trg) ? EngPlgBlt(trg, src, mask, pco, xlo, ca, org, pts, rs, mp, mode) : TRUE;
}

BOOL APIENTRY DAlphaBlend(SURFOBJ *dst, SURFOBJ *src, CLIPOBJ *pco, XLATEOBJ *xlo, RECTL *rd, RECTL *rs, BLENDOBJ *b) {
  log_line("DrvAlphaBlend dst=" + rect(*rd) + " srcr=" + rect(*rs) + " sca=" +
           std::to_string(b->BlendFunction.SourceConstantAlpha) + " " + clip_desc(pco));
  if (refused(dst, "AlphaBlend")) return FALSE;
  return engine_draws(dst) ? EngAlphaBlend(dst, src, pco, xlo, rd, rs, b) : TRUE;
}

BOOL APIENTRY DTransparentBlt(SURFOBJ *dst, SURFOBJ *src, CLIPOBJ *pco, XLATEOBJ *xlo, RECTL *rd, RECTL *rs, ULONG key,
                              ULONG reserved) {
  log_line("DrvTransparentBlt dst=" + rect(*rd) + " srcr=" + rect(*rs) + " key=" + hex(key) + " " + clip_desc(pco));
  if (refused(dst, "TransparentBlt")) return FALSE;
  return engine_draws(dst) ? EngTransparentBlt(dst, src, pco, xlo, rd, rs, key, reserved) : TRUE;
}

BOOL APIENTRY DGradientFill(SURFOBJ *dst, CLIPOBJ *pco, XLATEOBJ *xlo, TRIVERTEX *v, ULONG nv, PVOID mesh, ULONG nm,
                            RECTL *ext, POINTL *dither, ULONG mode) {
  std::string s = "DrvGradientFill mode=" + std::to_string(mode) + " nv=" + std::to_string(nv) +
                  " nm=" + std::to_string(nm) + " ext=" + rect(*ext) + " dither=" + pt(dither) + " v=";
  for (ULONG i = 0; i < nv; ++i) s += std::to_string(v[i].x) + "," + std::to_string(v[i].y) + ":" + hex(v[i].Red) + "/";
  log_line(s + " " + clip_desc(pco));
  if (refused(dst, "GradientFill")) return FALSE;
  return engine_draws(dst) ? EngGradientFill(dst, pco, xlo, v, nv, mesh, nm, ext, dither, mode) : TRUE;
}

BOOL APIENTRY DTextOut(SURFOBJ *dst, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *extra, RECTL *opaque,
                       BRUSHOBJ *fore, BRUSHOBJ *back, POINTL *org, MIX mix) {
  std::string s = "DrvTextOut n=" + std::to_string(pstro ? pstro->cGlyphs : 0) +
                  " bk=" + (pstro ? rect(pstro->rclBkGround) : std::string("?")) + " " + clip_desc(pco) +
                  " fore:" + brush_desc(fore) + " opaque:" + brush_desc(back) +
                  " orect=" + (opaque ? rect(*opaque) : std::string("null")) + " extra=" + (extra ? "set" : "null") +
                  " org=" + pt(org) + " mix=" + hex(mix) + " font=" + (pfo ? "set" : "null");
  if (fore) s += " forecolor=" + hex(BRUSHOBJ_ulGetBrushColor(fore));
  if (back) s += " opaquecolor=" + hex(BRUSHOBJ_ulGetBrushColor(back));
  // The string: its source characters (UTF-16 units in hex), the first glyph's position and
  // the fixed increment, and the font's realisation and face.
  if (pstro) {
    std::string chars;
    for (ULONG i = 0; pstro->pwszOrg && i < pstro->cGlyphs; ++i)
      chars += (i ? "." : "") + hex(static_cast<ULONG>(pstro->pwszOrg[i]));
    s += " chars=" + (chars.empty() ? std::string("none") : chars);
    STROBJ_vEnumStart(pstro);
    ULONG c = 0;
    GLYPHPOS *gp = nullptr;
    STROBJ_bEnum(pstro, &c, &gp);
    s += " first=" + (c && gp ? pt(&gp->ptl) : std::string("none")) + " inc=" + std::to_string(pstro->ulCharInc);
    STROBJ_vEnumStart(pstro);
  }
  if (pfo) s += " fontuniq=" + std::to_string(pfo->iUniq);
  log_line(s);
  if (refused(dst, "TextOut")) return FALSE;
  return has_bits(dst) ? EngTextOut(dst, pstro, pfo, pco, extra, opaque, fore, back, org, mix) : TRUE;
}

}  // namespace

TESTDRV_EXPORT BOOL WINAPI DrawGdiEntry(HINSTANCE, DWORD, LPVOID) { return TRUE; }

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
      {INDEX_DrvStartBanding, as_pfn(DStartBanding)},
      {INDEX_DrvNextBand, as_pfn(DNextBand)},
      {INDEX_DrvRealizeBrush, as_pfn(DRealizeBrush)},
      {INDEX_DrvDitherColor, as_pfn(DDitherColor)},
      {INDEX_DrvStrokePath, as_pfn(DStrokePath)},
      {INDEX_DrvFillPath, as_pfn(DFillPath)},
      {INDEX_DrvStrokeAndFillPath, as_pfn(DStrokeAndFillPath)},
      {INDEX_DrvPaint, as_pfn(DPaint)},
      {INDEX_DrvLineTo, as_pfn(DLineTo)},
      {INDEX_DrvBitBlt, as_pfn(DBitBlt)},
      {INDEX_DrvCopyBits, as_pfn(DCopyBits)},
      {INDEX_DrvStretchBlt, as_pfn(DStretchBlt)},
      {INDEX_DrvStretchBltROP, as_pfn(DStretchBltROP)},
      {INDEX_DrvPlgBlt, as_pfn(DPlgBlt)},
      {INDEX_DrvAlphaBlend, as_pfn(DAlphaBlend)},
      {INDEX_DrvTransparentBlt, as_pfn(DTransparentBlt)},
      {INDEX_DrvGradientFill, as_pfn(DGradientFill)},
      {INDEX_DrvTextOut, as_pfn(DTextOut)},
  };
  ded->iDriverVersion = DDI_DRIVER_VERSION_NT5;
  ded->c = sizeof fns / sizeof fns[0];
  ded->pdrvfn = const_cast<DRVFN *>(fns);
  return TRUE;
}

TESTDRV_EXPORT VOID APIENTRY DrvDisableDriver() {}
