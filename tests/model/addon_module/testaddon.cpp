// A test add-on module with the watermark add-on's id: 8 document bytes, 4 printer-sticky bytes
// (both with defaults) and 12 run-time bytes without defaults; its document-event callback
// counts calls and answers the event number.
#include <windows.h>

#include "addon.h"

#define TESTADDON_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const BYTE kDocDefaults[8] = {0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8};
const BYTE kStickyDefaults[4] = {0x51, 0x52, 0x53, 0x54};
int g_docEvents = 0;

LONG DocEvent(MCB *, HANDLE, HDC, int event, DWORD, void *, DWORD, void *) {
  ++g_docEvents;
  return event;
}

ADDONTABLE MakeTable() {
  ADDONTABLE t{};
  t.iModuleId = ADDON_ID_WATERMARK;
  t.cbDocument = sizeof(kDocDefaults);
  t.cbPrinterSticky = sizeof(kStickyDefaults);
  t.cbRunTime = 12;
  t.pDocumentDefaults = kDocDefaults;
  t.pPrinterStickyDefaults = kStickyDefaults;
  t.pfnDocEvent = DocEvent;
  return t;
}

const ADDONTABLE g_table = MakeTable();

}  // namespace

TESTADDON_EXPORT const ADDONTABLE *GetFuncTable() { return &g_table; }
TESTADDON_EXPORT int DocEventCount() { return g_docEvents; }
