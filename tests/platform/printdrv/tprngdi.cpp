// TPRNGDI: the test printer's graphics driver. A 300-dpi monochrome page (Letter), a device
// surface or, when asked, a banding bitmap; it logs every DDI call with its key arguments,
// writes "DOC name", "PAGE n" and "END" through WritePrinter, and answers the private escapes
// 15000 to 15231 with number - 15000 + 7 (15100 answers -1, 15101 answers 0).
#include <windows.h>
#include <winddi.h>
#include <winspool.h>

#include <vector>

#include "testdrv_support.h"

using namespace testdrv;

namespace {

// pdev_of compares a handle's first field with this value, so a pointer to something else is
// logged as valid=0 and treated as no Pdev.
constexpr DWORD kSignature = 0x56445054;  // "TPDV"
constexpr LONG kPhysWidth = 2550, kPhysHeight = 3300;  // Letter at 300 dpi
// The printable area sits centred on the sheet: 50 + 2450 + 50 gives the 2550 pixels of width, 60
// + 3180 + 60 the 3300 of height. A change to one of these numbers needs the others changed with
// it.
constexpr LONG kOffsetX = 50, kOffsetY = 60;
constexpr LONG kHorzRes = 2450, kVertRes = 3180;

// The driver's state for one device context. TEnablePDEV allocates it and hands its address to GDI
// as the DHPDEV, and TDisablePDEV deletes it. The palette and the surface belong to it; the
// printer handle is borrowed from GDI and is not closed here.
struct Pdev {
  DWORD signature = kSignature;
  HDEV hdev = nullptr;
  HANDLE printer = nullptr;
  HSURF hsurf = nullptr;
  HPALETTE hpal = nullptr;
  // Number of the current page, counted from 1 once a page begins. TStartPage, TStartBanding and,
  // under no_startpage, TSendPage advance it, and TResetPDEV carries it into the new Pdev.
  int page = 0;
  int bands = 0;     // 0: unbanded
  int band = 0;      // next band of the page
  LONG band_height = 0;
};

// Gives null for a null handle or a wrong signature, so callers have to test the result before
// they use it.
Pdev *pdev_of(DHPDEV d) {
  auto *p = reinterpret_cast<Pdev *>(d);
  return p && p->signature == kSignature ? p : nullptr;
}
// Relies on dhpdev being filled in for the surface, which follows from the EngAssociateSurface
// call in TEnableSurface.
Pdev *pdev_of(SURFOBJ *so) { return so ? pdev_of(so->dhpdev) : nullptr; }

// Without a Pdev or a printer handle nothing is sent. The result of WritePrinter is dropped, so a
// failed write does not change what the DDI call answers.
void write(Pdev *p, const std::string &s) {
  DWORD written = 0;
  if (p && p->printer) WritePrinter(p->printer, const_cast<char *>(s.data()), static_cast<DWORD>(s.size()), &written);
}

template <class F>
PFN as_pfn(F f) {
  // The step through void (*)() keeps compilers from warning about a cast between unlike function
  // types. The signature is lost here, so the index paired with the pointer in DrvEnableDriver
  // must be the right one.
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f));
}

DHPDEV APIENTRY TEnablePDEV(DEVMODEW *pdm, LPWSTR log_address, ULONG cpat, HSURF *patterns, ULONG cj_caps,
                            ULONG *caps, ULONG cj_devinfo, DEVINFO *devinfo, HDEV hdev, LPWSTR device,
                            HANDLE printer) {
  std::string line = "gdi DrvEnablePDEV cPat=" + std::to_string(cpat) + " cjCaps=" + std::to_string(cj_caps) +
                     " cjDevInfo=" + std::to_string(cj_devinfo) + " device=" + narrow(device) +
                     " hdev=" + (hdev ? "1" : "0") + " printer=" + (printer ? "1" : "0");
  if (pdm) {
    line += " dm=" + std::to_string(pdm->dmSize) + "+" + std::to_string(pdm->dmDriverExtra) +
            " copies=" + std::to_string(pdm->dmCopies);
    if (pdm->dmDriverExtra >= kDriverExtra) {
      // The private part starts at dmSize, the size the caller states, and not at
      // sizeof(DEVMODEW). It is read only when dmDriverExtra leaves room for the whole
      // PrivateDevmode.
      auto *priv = reinterpret_cast<PrivateDevmode *>(reinterpret_cast<BYTE *>(pdm) + pdm->dmSize);
      line += std::string(" priv=") + (std::memcmp(priv->marker, "TPRNPRIV", 8) == 0 ? "ok" : "bad") +
              " value=" + std::to_string(priv->value);
      // Were this the application's own buffer, a second device context made from it would log a
      // value 1000 higher, which a test can see.
      priv->value += 1000;  // the copy is the driver's to change
    }
  } else {
    line += " dm=none";
  }
  log_line(line);
  // Tested after the log line, so a refused call still shows up in the log. The memsets below
  // clear whole structures and would run past a smaller buffer. Nothing has been allocated yet, so
  // returning here leaks nothing.
  if (cj_caps < sizeof(GDIINFO) || cj_devinfo < sizeof(DEVINFO) || !caps || !devinfo) return nullptr;
  for (ULONG i = 0; i < cpat && patterns; ++i) patterns[i] = nullptr;

  auto *gi = reinterpret_cast<GDIINFO *>(caps);
  std::memset(gi, 0, sizeof *gi);
  gi->ulVersion = 0x500;
  gi->ulTechnology = DT_RASPRINTER;
  // The minus sign marks the size as micrometres instead of millimetres. Multiplying first keeps
  // the precision: 2450 * 25400 / 300 is 207433, and 3180 * 25400 / 300 is 269240. Both products
  // still fit in 32 bits.
  gi->ulHorzSize = static_cast<ULONG>(-(kHorzRes * 25400 / 300));  // micrometres
  gi->ulVertSize = static_cast<ULONG>(-(kVertRes * 25400 / 300));
  gi->ulHorzRes = kHorzRes;
  gi->ulVertRes = kVertRes;
  gi->cBitsPixel = 1;
  gi->cPlanes = 1;
  gi->ulNumColors = 2;
  gi->ulLogPixelsX = gi->ulLogPixelsY = 300;
  gi->flTextCaps = 0x5803;
  gi->ulAspectX = gi->ulAspectY = 300;
  // The diagonal of the two aspects: the square root of 300² + 300² is 424.26, cut to 424.
  gi->ulAspectXY = 424;
  gi->ptlPhysOffset = {kOffsetX, kOffsetY};
  gi->szlPhysSize = {kPhysWidth, kPhysHeight};
  gi->ulDevicePelsDPI = 300;

  std::memset(devinfo, 0, sizeof *devinfo);
  devinfo->flGraphicsCaps = GCAPS_DONTJOURNAL | GCAPS_HALFTONE;
  devinfo->cFonts = static_cast<ULONG>(-1);
  devinfo->iDitherFormat = BMF_1BPP;
  // Index 0 is black and index 1 white, so a set bit means bare paper. The erase in TNextBand,
  // which sets all bits, depends on this order.
  ULONG entries[2] = {0x000000, 0xFFFFFF};
  auto *p = new Pdev;
  p->hpal = EngCreatePalette(PAL_INDEXED, 2, entries, 0, 0, 0);
  devinfo->hpalDefault = p->hpal;
  p->hdev = hdev;
  p->printer = printer;
  std::string v;
  // Without the switch bands stays 0 and the page is a device surface. A bare "bands", or a value
  // that is not a positive number, becomes 1, which still takes the banding path but with a single
  // band.
  if (control("bands", &v)) p->bands = std::max(1, std::atoi(v.c_str()));
  return reinterpret_cast<DHPDEV>(p);
}

VOID APIENTRY TCompletePDEV(DHPDEV d, HDEV hdev) {
  Pdev *p = pdev_of(d);
  // same=1 shows that GDI completes the device with the very HDEV it passed to TEnablePDEV.
  log_line(std::string("gdi DrvCompletePDEV same=") + (p && p->hdev == hdev ? "1" : "0"));
}

BOOL APIENTRY TResetPDEV(DHPDEV old_d, DHPDEV new_d) {
  Pdev *o = pdev_of(old_d), *n = pdev_of(new_d);
  log_line(std::string("gdi DrvResetPDEV valid=") + (o && n && o != n ? "1" : "0"));
  // The page number moves over so that numbering continues after a reset in the middle of a
  // document. The old Pdev stays allocated until TDisablePDEV gets it.
  if (o && n) n->page = o->page;
  return o && n;
}

// Frees the palette and the Pdev but not the surface, so TDisableSurface has to come first.
VOID APIENTRY TDisablePDEV(DHPDEV d) {
  Pdev *p = pdev_of(d);
  log_line(std::string("gdi DrvDisablePDEV valid=") + (p ? "1" : "0"));
  if (!p) return;
  if (p->hpal) EngDeletePalette(p->hpal);
  p->signature = 0;
  delete p;
}

HSURF APIENTRY TEnableSurface(DHPDEV d) {
  Pdev *p = pdev_of(d);
  if (!p) return nullptr;
  HSURF s;
  FLONG hooks;
  if (p->bands > 0) {
    // Rounded up so that the bands cover the whole page. With bands=7 the height is (3180 + 6) / 7
    // = 455 and seven bands reach 3185 rows; plain division would give 454 and leave the last two
    // rows out.
    p->band_height = (kVertRes + p->bands - 1) / p->bands;
    s = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{kHorzRes, p->band_height}, (kHorzRes + 7) / 8, BMF_1BPP,
                                                BMF_TOPDOWN, nullptr));
    hooks = 0x2240B;
  } else {
    s = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(p), SIZEL{kHorzRes, kVertRes}, BMF_1BPP);
    hooks = 0x2247B;
  }
  if (!s) return nullptr;
  // The surface is tied to the device before it is marked for banding. If either step fails it is
  // deleted here, and since p->hsurf has not been set, TDisableSurface will not delete it a second
  // time.
  if (!EngAssociateSurface(s, p->hdev, hooks) || (p->bands > 0 && !EngMarkBandingSurface(s))) {
    EngDeleteSurface(s);
    return nullptr;
  }
  p->hsurf = s;
  log_line("gdi DrvEnableSurface bands=" + std::to_string(p->bands));
  return s;
}

VOID APIENTRY TDisableSurface(DHPDEV d) {
  Pdev *p = pdev_of(d);
  log_line(std::string("gdi DrvDisableSurface valid=") + (p ? "1" : "0"));
  // Clearing hsurf makes a repeated call log its line and delete nothing.
  if (p && p->hsurf) {
    EngDeleteSurface(p->hsurf);
    p->hsurf = nullptr;
  }
}

BOOL APIENTRY TStartDoc(SURFOBJ *so, LPWSTR doc, DWORD job) {
  Pdev *p = pdev_of(so);
  // The job number is logged as 1 or 0, so the line does not vary with the number the spooler
  // hands out.
  log_line("gdi DrvStartDoc doc=" + narrow(doc) + " job=" + (job ? std::string("1") : std::string("0")) +
           " valid=" + (p ? "1" : "0"));
  if (!p) return FALSE;
  write(p, "DOC " + narrow(doc) + "\n");
  return TRUE;
}

BOOL APIENTRY TEndDoc(SURFOBJ *so, FLONG fl) {
  Pdev *p = pdev_of(so);
  log_line("gdi DrvEndDoc fl=" + std::to_string(fl));
  // An aborted document gets no END line, which lets a test tell it from a finished one in the
  // printed data.
  if (p && !(fl & ED_ABORTDOC)) write(p, "END\n");
  return p != nullptr;
}

BOOL APIENTRY TStartPage(SURFOBJ *so) {
  Pdev *p = pdev_of(so);
  log_line("gdi DrvStartPage");
  if (p) ++p->page;
  return p != nullptr;
}

BOOL APIENTRY TSendPage(SURFOBJ *so) {
  Pdev *p = pdev_of(so);
  log_line("gdi DrvSendPage");
  if (!p) return FALSE;
  // Under no_startpage TStartPage is not in the function table, so the page is counted here. The
  // switch has to be the same now as when DrvEnableDriver built the table, or pages would be
  // counted twice or not at all.
  if (control("no_startpage")) ++p->page;
  write(p, "PAGE " + std::to_string(p->page) + "\n");
  return TRUE;
}

BOOL APIENTRY TStartBanding(SURFOBJ *so, POINTL *origin) {
  Pdev *p = pdev_of(so);
  if (!p || !origin) return FALSE;
  ++p->page;
  // The band index starts over with the page; TNextBand compares it with bands to find the end.
  p->band = 0;
  *origin = POINTL{0, 0};
  log_line("gdi DrvStartBanding y=0");
  return TRUE;
}

BOOL APIENTRY TNextBand(SURFOBJ *so, POINTL *origin) {
  Pdev *p = pdev_of(so);
  if (!p || !origin) return FALSE;
  // The band just drawn goes out; the next one starts below it, or the page is done.
  RECTL all{0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy};
  // One bitmap serves all bands, so ink left in it would show again in the next band. Its pixels
  // are not sent to the printer; the PAGE line stands for them.
  EngEraseSurface(so, &all, 0xFFFFFFFF);
  // With bands=3 the height is 1060: after TStartBanding gave y=0, the first call answers y=1060,
  // the second y=2120, and the third reaches 3, answers -1 and writes the PAGE line.
  if (++p->band < p->bands) {
    *origin = POINTL{0, p->band * p->band_height};
  } else {
    *origin = POINTL{-1, -1};
    write(p, "PAGE " + std::to_string(p->page) + "\n");
  }
  log_line("gdi DrvNextBand y=" + std::to_string(origin->y));
  return TRUE;
}

ULONG APIENTRY TEscape(SURFOBJ *so, ULONG esc, ULONG cj_in, PVOID in, ULONG cj_out, PVOID out) {
  log_line("gdi DrvEscape esc=" + std::to_string(esc) + " in=" + std::to_string(cj_in) +
           " out=" + std::to_string(cj_out) + " valid=" + (pdev_of(so) ? "1" : "0"));
  if (esc == QUERYESCSUPPORT) {
    if (cj_in < sizeof(DWORD) || !in) return 0;
    DWORD q;
    std::memcpy(&q, in, sizeof q);
    // The whole range counts as supported, including 15100 and 15101, which then answer -1 and 0
    // when they are sent.
    return q >= 15000 && q <= 15231 ? 1 : 0;
  }
  if (esc >= 15000 && esc <= 15231) {
    // The marker is written before the result is chosen, so it also arrives with the answers -1
    // and 0. A buffer under four bytes is left untouched.
    if (out && cj_out >= sizeof(DWORD)) {
      DWORD v = 0xC0FFEE;
      std::memcpy(out, &v, sizeof v);
    }
    if (esc == 15100) return static_cast<ULONG>(-1);
    if (esc == 15101) return 0;
    // Adding 7 keeps the answer above 0 and different for each number: 15000 gives 7, 15007 gives
    // 14 and 15231 gives 238.
    return esc - 15000 + 7;
  }
  return 0;
}

ULONG APIENTRY TFontManagement(SURFOBJ *so, FONTOBJ *fo, ULONG mode, ULONG cj_in, PVOID in, ULONG cj_out,
                               PVOID out) {
  log_line("gdi DrvFontManagement mode=" + std::to_string(mode) + " in=" + std::to_string(cj_in) +
           " fo=" + (fo ? "1" : "0"));
  if (mode == QUERYESCSUPPORT) {
    if (cj_in < sizeof(DWORD) || !in) return 0;
    DWORD q;
    std::memcpy(&q, in, sizeof q);
    return q == 256 ? 1 : 0;
  }
  // Mode 256 is the one the query above reports as supported. It answers 52 and leaves out
  // unwritten.
  return mode == 256 ? 52 : 0;
}

}  // namespace

TESTDRV_EXPORT BOOL WINAPI TprnGdiEntry(HINSTANCE, DWORD, LPVOID) { return TRUE; }

TESTDRV_EXPORT BOOL APIENTRY DrvQueryDriverInfo(DWORD mode, PVOID buffer, DWORD cb, PDWORD needed) {
  log_line("gdi DrvQueryDriverInfo mode=" + std::to_string(mode));
  return testdrv::query_driver_info(mode, buffer, cb, needed);
}

TESTDRV_EXPORT BOOL APIENTRY DrvEnableDriver(ULONG version, ULONG cj, DRVENABLEDATA *ded) {
  log_line("gdi DrvEnableDriver ver=" + std::to_string(version) + " cj=" + std::to_string(cj));
  if (version < DDI_DRIVER_VERSION_NT4) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  if (cj < sizeof(DRVENABLEDATA) || !ded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // GDI keeps the pointer to this table after the call returns, so the table is static. A second
  // call rebuilds it in place.
  static std::vector<DRVFN> fns;
  fns = {
      {INDEX_DrvEnablePDEV, as_pfn(TEnablePDEV)},         {INDEX_DrvCompletePDEV, as_pfn(TCompletePDEV)},
      {INDEX_DrvResetPDEV, as_pfn(TResetPDEV)},           {INDEX_DrvDisablePDEV, as_pfn(TDisablePDEV)},
      {INDEX_DrvEnableSurface, as_pfn(TEnableSurface)},   {INDEX_DrvDisableSurface, as_pfn(TDisableSurface)},
      {INDEX_DrvStartDoc, as_pfn(TStartDoc)},             {INDEX_DrvEndDoc, as_pfn(TEndDoc)},
      {INDEX_DrvSendPage, as_pfn(TSendPage)},             {INDEX_DrvStartBanding, as_pfn(TStartBanding)},
      {INDEX_DrvNextBand, as_pfn(TNextBand)},             {INDEX_DrvEscape, as_pfn(TEscape)},
      {INDEX_DrvFontManagement, as_pfn(TFontManagement)},
  };
  // Has to come before data() is taken below, since growing the vector can move its elements.
  if (!control("no_startpage")) fns.push_back({INDEX_DrvStartPage, as_pfn(TStartPage)});
  ded->iDriverVersion = control("old_version") ? 0x10000 : DDI_DRIVER_VERSION_NT4;
  ded->c = static_cast<ULONG>(fns.size());
  ded->pdrvfn = fns.data();
  return TRUE;
}

TESTDRV_EXPORT VOID APIENTRY DrvDisableDriver() { log_line("gdi DrvDisableDriver"); }
