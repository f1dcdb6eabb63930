// Test support of the graphics driver's tests: an in-process module table whose every slot
// counts its calls and notes the surface its device context had at that moment, a device
// context built on the shared head, and the loading of the stand-in output modules.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "driver.h"
#include "hooks.h"
#include "machine_test.h"

namespace rendertest {

inline int g_calls[SLOT_VALUE];
inline SURFOBJ *g_surfaceAtCall[SLOT_VALUE];
inline PDEVHEAD *g_watched = nullptr;

template <int Slot, typename F>
struct Recorder;
template <int Slot, typename R, typename... A>
struct Recorder<Slot, R (*)(A...)> {
  static R Call(A...) {
    ++g_calls[Slot];
    g_surfaceAtCall[Slot] = g_watched ? g_watched->psoCurrent : nullptr;
    if constexpr (std::is_pointer<R>::value) {
      static char token;
      return reinterpret_cast<R>(&token);
    } else if constexpr (!std::is_void<R>::value) {
      return R(0x51);
    }
  }
};

template <int Slot, typename F>
PFN RecordingSlot() {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&Recorder<Slot, F>::Call));
}

// Every DDI slot filled (when `all`), or only those the PCL core fills.
inline MODULE_FUNCTION_TABLE RecordingTable(bool all) {
  MODULE_FUNCTION_TABLE t{};
  t.apfn[SLOT_RESETPDEV] = RecordingSlot<SLOT_RESETPDEV, PFN_DrvResetPDEV>();
  t.apfn[SLOT_COMPLETEPDEV] = RecordingSlot<SLOT_COMPLETEPDEV, PFN_DrvCompletePDEV>();
  t.apfn[SLOT_DISABLEPDEV] = RecordingSlot<SLOT_DISABLEPDEV, PFN_DrvDisablePDEV>();
  t.apfn[SLOT_ENABLESURFACE] = RecordingSlot<SLOT_ENABLESURFACE, PFN_DrvEnableSurface>();
  t.apfn[SLOT_DISABLESURFACE] = RecordingSlot<SLOT_DISABLESURFACE, PFN_DrvDisableSurface>();
  t.apfn[SLOT_TEXTOUT] = RecordingSlot<SLOT_TEXTOUT, PFN_DrvTextOut>();
  t.apfn[SLOT_QUERYFONT] = RecordingSlot<SLOT_QUERYFONT, PFN_DrvQueryFont>();
  t.apfn[SLOT_QUERYFONTTREE] = RecordingSlot<SLOT_QUERYFONTTREE, PFN_DrvQueryFontTree>();
  t.apfn[SLOT_QUERYFONTDATA] = RecordingSlot<SLOT_QUERYFONTDATA, PFN_DrvQueryFontData>();
  t.apfn[SLOT_GETGLYPHMODE] = RecordingSlot<SLOT_GETGLYPHMODE, PFN_DrvGetGlyphMode>();
  t.apfn[SLOT_QUERYADVANCEWIDTHS] = RecordingSlot<SLOT_QUERYADVANCEWIDTHS, PFN_DrvQueryAdvanceWidths>();
  t.apfn[SLOT_STARTDOC] = RecordingSlot<SLOT_STARTDOC, PFN_DrvStartDoc>();
  t.apfn[SLOT_STARTPAGE] = RecordingSlot<SLOT_STARTPAGE, PFN_DrvStartPage>();
  t.apfn[SLOT_SENDPAGE] = RecordingSlot<SLOT_SENDPAGE, PFN_DrvSendPage>();
  t.apfn[SLOT_ENDDOC] = RecordingSlot<SLOT_ENDDOC, PFN_DrvEndDoc>();
  t.apfn[SLOT_STARTBANDING] = RecordingSlot<SLOT_STARTBANDING, PFN_DrvStartBanding>();
  t.apfn[SLOT_NEXTBAND] = RecordingSlot<SLOT_NEXTBAND, PFN_DrvNextBand>();
  t.apfn[SLOT_ESCAPE] = RecordingSlot<SLOT_ESCAPE, PFN_DrvEscape>();
  t.apfn[SLOT_REALIZEBRUSH] = RecordingSlot<SLOT_REALIZEBRUSH, PFN_DrvRealizeBrush>();
  t.apfn[SLOT_DITHERCOLOR] = RecordingSlot<SLOT_DITHERCOLOR, PFN_DrvDitherColor>();
  t.apfn[SLOT_BITBLT] = RecordingSlot<SLOT_BITBLT, PFN_DrvBitBlt>();
  t.apfn[SLOT_STRETCHBLT] = RecordingSlot<SLOT_STRETCHBLT, PFN_DrvStretchBlt>();
  t.apfn[SLOT_COPYBITS] = RecordingSlot<SLOT_COPYBITS, PFN_DrvCopyBits>();
  t.apfn[SLOT_PAINT] = RecordingSlot<SLOT_PAINT, PFN_DrvPaint>();
  t.apfn[SLOT_STROKEPATH] = RecordingSlot<SLOT_STROKEPATH, PFN_DrvStrokePath>();
  t.apfn[SLOT_FILLPATH] = RecordingSlot<SLOT_FILLPATH, PFN_DrvFillPath>();
  t.apfn[SLOT_STROKEANDFILLPATH] = RecordingSlot<SLOT_STROKEANDFILLPATH, PFN_DrvStrokeAndFillPath>();
  t.apfn[SLOT_EVALUATEDEPENDENCIES] = RecordingSlot<SLOT_EVALUATEDEPENDENCIES, PFN_EVALUATEDEPENDENCIES>();
  t.apfn[SLOT_FONTMANAGEMENT] = RecordingSlot<SLOT_FONTMANAGEMENT, PFN_DrvFontManagement>();
  t.apfn[SLOT_ISORDINARYJOB] = RecordingSlot<SLOT_ISORDINARYJOB, PFN_PDLISORDINARYJOB>();
  t.apfn[SLOT_GRADIENTFILL] = RecordingSlot<SLOT_GRADIENTFILL, PFN_DrvGradientFill>();
  t.apfn[SLOT_STRETCHBLTROP] = RecordingSlot<SLOT_STRETCHBLTROP, PFN_DrvStretchBltROP>();
  // slot 0 is never forwarded through a device context; a non-null marker stands in
  t.apfn[SLOT_ENABLEPDEV] = RecordingSlot<SLOT_ENABLEPDEV, PFN_DrvDisablePDEV>();
  if (all) {
    t.apfn[SLOT_DRAWESCAPE] = RecordingSlot<SLOT_DRAWESCAPE, PFN_DrvDrawEscape>();
    t.apfn[SLOT_QUERYSPOOLTYPE] = RecordingSlot<SLOT_QUERYSPOOLTYPE, PFN_DrvQuerySpoolType>();
    t.apfn[SLOT_ALPHABLEND] = RecordingSlot<SLOT_ALPHABLEND, PFN_DrvAlphaBlend>();
    t.apfn[SLOT_DISABLEDRIVER] = RecordingSlot<SLOT_DISABLEDRIVER, PFN_DrvDisableDriver>();
    t.apfn[SLOT_ICMCHECKBITMAPBITS] = RecordingSlot<SLOT_ICMCHECKBITMAPBITS, PFN_DrvIcmCheckBitmapBits>();
    t.apfn[SLOT_ICMCREATECOLORTRANSFORM] =
        RecordingSlot<SLOT_ICMCREATECOLORTRANSFORM, PFN_DrvIcmCreateColorTransform>();
    t.apfn[SLOT_ICMDELETECOLORTRANSFORM] =
        RecordingSlot<SLOT_ICMDELETECOLORTRANSFORM, PFN_DrvIcmDeleteColorTransform>();
    t.apfn[SLOT_PLGBLT] = RecordingSlot<SLOT_PLGBLT, PFN_DrvPlgBlt>();
    t.apfn[SLOT_QUERYDEVICESUPPORT] = RecordingSlot<SLOT_QUERYDEVICESUPPORT, PFN_DrvQueryDeviceSupport>();
    t.apfn[SLOT_QUERYPERBANDINFO] = RecordingSlot<SLOT_QUERYPERBANDINFO, PFN_DrvQueryPerBandInfo>();
    t.apfn[SLOT_TRANSPARENTBLT] = RecordingSlot<SLOT_TRANSPARENTBLT, PFN_DrvTransparentBlt>();
  }
  return t;
}

inline void ResetCalls() {
  for (int i = 0; i < SLOT_VALUE; ++i) {
    g_calls[i] = 0;
    g_surfaceAtCall[i] = nullptr;
  }
}

// A device context on the shared head with a settings record of this model's size, an MCB
// (zeroed but for the fields the driver reads) and a module table.
struct TestPdev {
  PDEVHEAD head{};
  std::vector<BYTE> settings = std::vector<BYTE>(sizeof(CDEVMODE), 0);
  MCB mcb{};
  MODULE_FUNCTION_TABLE table{};
  explicit TestPdev(bool allSlots = true) : table(RecordingTable(allSlots)) {
    mcb.dwTag = MCB_TAG;
    mcb.dwHeaderSize = sizeof(MCB);
    mcb.iPrinterIndex = 0;
    mcb.iOffsetPS = CDM_DOCUMENT_END;
    mcb.iOffsetSS = CDM_DOCUMENT_END + CDM_PRINTER_STICKY_SIZE;
    mcb.iFullSize = CDM_COMPLETE_SIZE;
    mcb.pPCLFuncTable = &table;
    head.dwSignature = PDEV_SIGNATURE;
    head.pMCB = &mcb;
    head.pFuncTable = &table;
    head.pSettings = reinterpret_cast<CDEVMODE *>(settings.data());
  }
  CDEVMODE &record() { return *head.pSettings; }
  DHPDEV dhpdev() { return reinterpret_cast<DHPDEV>(&head); }
};

// The stand-in modules' folders.
inline std::u16string ModulePath(const std::string &folder, const std::string &file) {
  return plattest::MapToWindows(std::string(RENDER_MODULES_DIR) + "/" + folder + "/" + file);
}

}  // namespace rendertest
