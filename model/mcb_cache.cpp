// The cache of model control blocks (aLPMCB under csMCBList) and the identification of a
// printer by its handle, its name or a DEVMODE of this driver.
#include <windows.h>
#include <winspool.h>

#include <cstring>

#include "mcb.h"

namespace {

MCB *aLPMCB[NUM_DEVICES];

// Initialised on first use, thread-safely, whether or not a DLL entry point ran first.
CRITICAL_SECTION &McbListLock() {
  static CRITICAL_SECTION cs;
  static const bool ready = (InitializeCriticalSection(&cs), true);
  (void)ready;
  return cs;
}

// Printer index of an open printer: level-2 information, driver name in the device table.
// -2 when the information cannot be had at all (no MCB), -1 when it names no device.
int IndexOfPrinterHandle(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return -2;
  HGLOBAL block = GlobalAlloc(GPTR, needed);
  if (!block) return -2;
  auto *info = static_cast<PRINTER_INFO_2W *>(static_cast<void *>(block));
  DWORD again = 0;
  int index = -1;
  if (GetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(info), needed, &again))
    index = GetPrinterIndex(info->pDriverName);
  GlobalFree(block);
  return index;
}

int IndexOfPrinterName(const WCHAR *name) {
  WCHAR copy[MAX_PATH];
  size_t n = 0;
  while (name[n] && n < MAX_PATH - 1) {
    copy[n] = name[n];
    ++n;
  }
  if (name[n]) return -1;  // longer than any printer name
  copy[n] = 0;
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_READ};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(copy, &printer, &defaults)) return -1;
  const int index = IndexOfPrinterHandle(printer);
  ClosePrinter(printer);
  return index < 0 ? -1 : index;
}

}  // namespace

int ModelPrinterIndexOfDevmode(const DEVMODEW *devmode) {
  if (!devmode) return -1;
  // Only a DEVMODE with the public part of this driver's records has its header at the fixed
  // offsets; it must reach the end of that header.
  if (devmode->dmSize != CDM_PUBLIC_SIZE) return -1;
  if (static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra < CDM_HEADER_END) return -1;
  const BYTE *bytes = reinterpret_cast<const BYTE *>(devmode);
  LONG index = -1;
  std::memcpy(&index, bytes + offsetof(CDEVMODE, iPrinterIndex), sizeof(index));
  if (index < 0 || index >= NUM_DEVICES) return -1;
  // The name field may come without a terminator; compare within its 32 units, the entry's
  // terminator included.
  WCHAR name[32];
  std::memcpy(name, bytes + offsetof(CDEVMODE, szDeviceName), sizeof(name));
  const WCHAR *want = DeviceNameTable[index].szName;
  for (size_t i = 0; i < 32; ++i) {
    if (name[i] != want[i]) return -1;
    if (!want[i]) return index;
  }
  return -1;
}

int ModelPrinterIndexOf(const WCHAR *printerName, const DEVMODEW *devmode, HANDLE printer) {
  if (printer) {
    const int index = IndexOfPrinterHandle(printer);
    return index < 0 ? -1 : index;
  }
  if (printerName && printerName[0]) return IndexOfPrinterName(printerName);
  return ModelPrinterIndexOfDevmode(devmode);
}

MCB *GetModelDataControlBlock(const WCHAR *printerName, const DEVMODEW *devmode, HANDLE printer) {
  const int index = ModelPrinterIndexOf(printerName, devmode, printer);
  if (index < 0 || index >= NUM_DEVICES) return nullptr;
  CRITICAL_SECTION &cs = McbListLock();
  EnterCriticalSection(&cs);
  MCB *mcb = aLPMCB[index];
  if (!mcb) mcb = aLPMCB[index] = CreateModelControlBlock(index);
  LeaveCriticalSection(&cs);
  return mcb;
}

void ModelFreeControlBlocks() {
  CRITICAL_SECTION &cs = McbListLock();
  EnterCriticalSection(&cs);
  for (MCB *&mcb : aLPMCB) {
    if (!mcb) continue;
    HMODULE modules[] = {mcb->hDialogs, mcb->hOutputModules[0], mcb->hOutputModules[1],
                         mcb->hOutputModules[2], mcb->hJFCore, mcb->hLanguage, mcb->hFontRes};
    for (HMODULE m : modules)
      if (m) FreeLibrary(m);
    ADDONENTRY *entries = McbAddOns(mcb);
    for (LONG i = 0; i < mcb->iNumAddOns; ++i)
      if (entries[i].hModule) FreeLibrary(entries[i].hModule);
    GlobalFree(static_cast<HGLOBAL>(static_cast<void *>(mcb)));
    mcb = nullptr;
  }
  LeaveCriticalSection(&cs);
}

BOOL ModelInitializeCallBack() { return TRUE; }
