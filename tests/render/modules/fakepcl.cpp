// A stand-in for the PCL core: its table fills exactly the slots the PCL core fills, each slot
// counting its calls. Slot 0 builds a device context with the shared head and a settings
// record of the MCB's size, slot 3 frees it; every other slot answers success. Built a second
// time with FAKEPCL_NULL_TABLE, its export answers no table.
#include <windows.h>
#include <winddi.h>

#include <atomic>
#include <cstring>
#include <new>
#include <type_traits>

#include "functable.h"
#include "pdev_head.h"

namespace {

std::atomic<int> g_calls[SLOT_VALUE];
std::atomic<int> g_live{0};

struct FAKEPDEV {
  PDEVHEAD head;
  BYTE *settings;
};

template <int Slot, typename F>
struct Recorder;
template <int Slot, typename R, typename... A>
struct Recorder<Slot, R (*)(A...)> {
  static R Call(A...) {
    ++g_calls[Slot];
    if constexpr (std::is_pointer<R>::value) {
      static char token;
      return reinterpret_cast<R>(&token);
    } else if constexpr (!std::is_void<R>::value) {
      return R(1);
    }
  }
};

template <int Slot, typename F>
PFN Slot_() {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&Recorder<Slot, F>::Call));
}

DHPDEV Enable(MCB *mcb, DEVMODEW *, LPWSTR, ULONG, HSURF *, ULONG, ULONG *, ULONG, DEVINFO *,
              HDEV, LPWSTR, HANDLE) {
  ++g_calls[SLOT_ENABLEPDEV];
  if (!mcb) return nullptr;
  auto *p = new (std::nothrow) FAKEPDEV{};
  if (!p) return nullptr;
  p->settings = new (std::nothrow) BYTE[mcb->iFullSize]();
  if (!p->settings) {
    delete p;
    return nullptr;
  }
  std::memcpy(p->settings, mcb->pDefaultDM, mcb->iFullSize);
  p->head.dwSignature = PDEV_SIGNATURE;
  p->head.pMCB = mcb;
  p->head.pSettings = reinterpret_cast<CDEVMODE *>(p->settings);
  p->head.fMacroReviewed = 1;  // the driver clears it
  ++g_live;
  return reinterpret_cast<DHPDEV>(p);
}

void Disable(DHPDEV dhpdev) {
  ++g_calls[SLOT_DISABLEPDEV];
  auto *p = reinterpret_cast<FAKEPDEV *>(dhpdev);
  p->head.dwSignature = 0;
  delete[] p->settings;
  delete p;
  --g_live;
}

MODULE_FUNCTION_TABLE MakeTable() {
  MODULE_FUNCTION_TABLE t{};
  t.apfn[SLOT_ENABLEPDEV] = reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&Enable));
  t.apfn[SLOT_RESETPDEV] = Slot_<SLOT_RESETPDEV, PFN_DrvResetPDEV>();
  t.apfn[SLOT_COMPLETEPDEV] = Slot_<SLOT_COMPLETEPDEV, PFN_DrvCompletePDEV>();
  t.apfn[SLOT_DISABLEPDEV] = reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&Disable));
  t.apfn[SLOT_ENABLESURFACE] = Slot_<SLOT_ENABLESURFACE, PFN_DrvEnableSurface>();
  t.apfn[SLOT_DISABLESURFACE] = Slot_<SLOT_DISABLESURFACE, PFN_DrvDisableSurface>();
  t.apfn[SLOT_TEXTOUT] = Slot_<SLOT_TEXTOUT, PFN_DrvTextOut>();
  t.apfn[SLOT_QUERYFONT] = Slot_<SLOT_QUERYFONT, PFN_DrvQueryFont>();
  t.apfn[SLOT_QUERYFONTTREE] = Slot_<SLOT_QUERYFONTTREE, PFN_DrvQueryFontTree>();
  t.apfn[SLOT_QUERYFONTDATA] = Slot_<SLOT_QUERYFONTDATA, PFN_DrvQueryFontData>();
  t.apfn[SLOT_GETGLYPHMODE] = Slot_<SLOT_GETGLYPHMODE, PFN_DrvGetGlyphMode>();
  t.apfn[SLOT_QUERYADVANCEWIDTHS] = Slot_<SLOT_QUERYADVANCEWIDTHS, PFN_DrvQueryAdvanceWidths>();
  t.apfn[SLOT_STARTDOC] = Slot_<SLOT_STARTDOC, PFN_DrvStartDoc>();
  t.apfn[SLOT_STARTPAGE] = Slot_<SLOT_STARTPAGE, PFN_DrvStartPage>();
  t.apfn[SLOT_SENDPAGE] = Slot_<SLOT_SENDPAGE, PFN_DrvSendPage>();
  t.apfn[SLOT_ENDDOC] = Slot_<SLOT_ENDDOC, PFN_DrvEndDoc>();
  t.apfn[SLOT_STARTBANDING] = Slot_<SLOT_STARTBANDING, PFN_DrvStartBanding>();
  t.apfn[SLOT_NEXTBAND] = Slot_<SLOT_NEXTBAND, PFN_DrvNextBand>();
  t.apfn[SLOT_ESCAPE] = Slot_<SLOT_ESCAPE, PFN_DrvEscape>();
  t.apfn[SLOT_REALIZEBRUSH] = Slot_<SLOT_REALIZEBRUSH, PFN_DrvRealizeBrush>();
  t.apfn[SLOT_DITHERCOLOR] = Slot_<SLOT_DITHERCOLOR, PFN_DrvDitherColor>();
  t.apfn[SLOT_BITBLT] = Slot_<SLOT_BITBLT, PFN_DrvBitBlt>();
  t.apfn[SLOT_STRETCHBLT] = Slot_<SLOT_STRETCHBLT, PFN_DrvStretchBlt>();
  t.apfn[SLOT_COPYBITS] = Slot_<SLOT_COPYBITS, PFN_DrvCopyBits>();
  t.apfn[SLOT_PAINT] = Slot_<SLOT_PAINT, PFN_DrvPaint>();
  t.apfn[SLOT_STROKEPATH] = Slot_<SLOT_STROKEPATH, PFN_DrvStrokePath>();
  t.apfn[SLOT_FILLPATH] = Slot_<SLOT_FILLPATH, PFN_DrvFillPath>();
  t.apfn[SLOT_STROKEANDFILLPATH] = Slot_<SLOT_STROKEANDFILLPATH, PFN_DrvStrokeAndFillPath>();
  t.apfn[SLOT_EVALUATEDEPENDENCIES] = Slot_<SLOT_EVALUATEDEPENDENCIES, PFN_EVALUATEDEPENDENCIES>();
  t.apfn[SLOT_FONTMANAGEMENT] = Slot_<SLOT_FONTMANAGEMENT, PFN_DrvFontManagement>();
  t.apfn[SLOT_ISORDINARYJOB] = Slot_<SLOT_ISORDINARYJOB, PFN_PDLISORDINARYJOB>();
  t.apfn[SLOT_GRADIENTFILL] = Slot_<SLOT_GRADIENTFILL, PFN_DrvGradientFill>();
  t.apfn[SLOT_STRETCHBLTROP] = Slot_<SLOT_STRETCHBLTROP, PFN_DrvStretchBltROP>();
  t.lValue = 0;
  return t;
}

const MODULE_FUNCTION_TABLE g_table = MakeTable();

}  // namespace

extern "C" __declspec(dllexport) const MODULE_FUNCTION_TABLE *GetFuncTable(HANDLE) {
#ifdef FAKEPCL_NULL_TABLE
  return nullptr;
#else
  return &g_table;
#endif
}
extern "C" __declspec(dllexport) int FakeCalls(int slot) {
  return slot >= 0 && slot < SLOT_VALUE ? g_calls[slot].load() : -1;
}
extern "C" __declspec(dllexport) int FakeLiveDevices() { return g_live.load(); }
