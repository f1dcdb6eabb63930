// The PCL core's module frame (see module_frame.h).
#include "module_frame.h"

#include <mutex>

#include "devfonts.h"
#include "heap.h"
#include "hooks.h"
#include "lifecycle.h"
#include "surface.h"

namespace {

// Slots hold functions of many signatures; the cast goes through the generic function type.
template <typename F>
PFN Slot(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f));
}

const MODULE_FUNCTION_TABLE kTable = {{
    Slot(pdlEnablePDEV),          // 0
    Slot(pdlResetPDEV),           // 1
    Slot(pdlCompletePDEV),        // 2
    Slot(pdlDisablePDEV),         // 3
    Slot(pdlEnableSurface),       // 4
    Slot(pdlDisableSurface),      // 5
    Slot(pdlTextOut),             // 6
    Slot(pdlQueryFont),           // 7
    Slot(pdlQueryFontTree),       // 8
    Slot(pdlQueryFontData),       // 9
    Slot(pdlGetGlyphMode),        // 10
    Slot(pdlQueryAdvanceWidths),  // 11
    Slot(pdlStartDoc),            // 12
    Slot(pdlStartPage),           // 13
    Slot(pdlSendPage),            // 14
    Slot(pdlEndDoc),              // 15
    Slot(pdlStartBanding),        // 16
    Slot(pdlNextBand),            // 17
    Slot(pdlEscape),              // 18
    nullptr,                      // 19 DrvDrawEscape
    Slot(pdlRealizeBrush),        // 20
    Slot(pdlDitherColor),         // 21
    Slot(pdlBitBlt),              // 22
    Slot(pdlStretchBlt),          // 23
    Slot(pdlCopyBits),            // 24
    Slot(pdlPaint),               // 25
    Slot(pdlStrokePath),          // 26
    Slot(pdlFillPath),            // 27
    Slot(pdlStrokeAndFillPath),   // 28
    Slot(pdlEvaluateDependencies),  // 29
    Slot(pdlFontManagement),      // 30
    nullptr,                      // 31 DrvQuerySpoolType
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 32-40
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,           // 41-48
    Slot(pdlIsOrdinaryJob),       // 49
    nullptr,                      // 50 DrvAlphaBlend
    nullptr,                      // 51 DrvDisableDriver
    Slot(pdlGradientFill),        // 52
    nullptr, nullptr, nullptr,    // 53-55 the ICM hooks
    nullptr,                      // 56 DrvPlgBlt
    nullptr,                      // 57 DrvQueryDeviceSupport
    nullptr,                      // 58 DrvQueryPerBandInfo
    Slot(pdlStretchBltROP),       // 59
    nullptr,                      // 60 DrvTransparentBlt
}, 0};

HINSTANCE g_instance = nullptr;
WCHAR g_folder[MAX_PATH] = {0};
std::once_flag g_lockOnce;
// The module's engine semaphore: made once and kept while the process lives, since device
// contexts of any thread may still read the shared list until the module goes.
HSEMAPHORE g_symbolSetLock = nullptr;

void MakeLock() {
  std::call_once(g_lockOnce, [] { g_symbolSetLock = EngCreateSemaphore(); });
}

}  // namespace

const MODULE_FUNCTION_TABLE *pdlModuleTable() { return &kTable; }

void pdlProcessAttach(HINSTANCE instance) {
  g_instance = instance;
  privheap::_init_heap();
  WCHAR path[MAX_PATH] = {0};
  const DWORD n = GetModuleFileNameW(instance, path, MAX_PATH);
  g_folder[0] = 0;
  if (n > 0 && n < MAX_PATH) {
    DWORD cut = 0;
    for (DWORD i = 0; i < n; ++i)
      if (path[i] == u'\\' || path[i] == u'/') cut = i + 1;
    for (DWORD i = 0; i < cut; ++i) g_folder[i] = path[i];
    g_folder[cut] = 0;
  }
}

void pdlProcessDetach() { privheap::_release_heap(); }

const WCHAR *pdlModuleFolder() { return g_folder; }

void pdlLockSymbolSetList() {
  MakeLock();
  EngAcquireSemaphore(g_symbolSetLock);
}
void pdlUnlockSymbolSetList() { EngReleaseSemaphore(g_symbolSetLock); }

extern "C" __declspec(dllexport) const MODULE_FUNCTION_TABLE *GetFuncTable(HANDLE) {
  privheap::_init_heap();
  MakeLock();
  return &kTable;
}
