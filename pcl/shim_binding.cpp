// Binding of the spooler shim at every document start: its file name comes from the printer
// data "SPLUserModePrinterDriver" and must be a bare file name, loaded from this module's own
// folder. Without a usable shim the device context leaves record mode and writes plain data.
#include <winspool.h>

#include <cstring>

#include "module_frame.h"
#include "record_stream.h"

namespace {

constexpr DWORD kValueBytes = 520;  // the largest value read

const char *const kEntryNames[7] = {"DrvSplAbort",     "DrvSplClose",     "DrvSplEndDoc",      "DrvSplEndPage",
                                    "DrvSplStartDoc",  "DrvSplStartPage", "DrvSplWritePrinter"};

bool ReadValue(HANDLE printer, WCHAR *name) {
  if (!printer) return false;
  DWORD type = 0, needed = 0;
  memset(name, 0, kValueBytes + sizeof(WCHAR));
  const DWORD rc = GetPrinterDataW(printer, const_cast<LPWSTR>(SHIM_PRINTER_DATA_NAME), &type,
                                   reinterpret_cast<BYTE *>(name), kValueBytes, &needed);
  return rc == ERROR_SUCCESS && type == REG_SZ;
}

// The value through a second handle on the printer, opened by its own name with the rights
// of an ordinary user: reading one value needs no more.
bool ReadValueByName(HANDLE printer, WCHAR *name) {
  if (!printer) return false;
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W) || needed > 0x100000) return false;
  BYTE *info = static_cast<BYTE *>(GlobalAlloc(GPTR, needed));
  if (!info) return false;
  bool ok = false;
  if (GetPrinterW(printer, 2, info, needed, &needed)) {
    auto *pi = reinterpret_cast<PRINTER_INFO_2W *>(info);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    HANDLE second = nullptr;
    if (pi->pPrinterName && OpenPrinterW(pi->pPrinterName, &second, &defaults)) {
      ok = ReadValue(second, name);
      ClosePrinter(second);
    }
  }
  GlobalFree(info);
  return ok;
}

void Unbind(PDEV *pdev) {
  if (pdev->shim.hModule) FreeLibrary(pdev->shim.hModule);
  pdev->shim.hModule = nullptr;
  pdev->shim.hJob = nullptr;
  for (PFN &f : pdev->shim.apfn) f = nullptr;
}

// No shim for this device context: plain data with WritePrinter from now on.
void GoPlain(PDEV *pdev) {
  Unbind(pdev);
  pdev->shim.fWanted = 0;
  pdev->output.fRecordMode = 0;
}

}  // namespace

bool pdlIsBareModuleName(const WCHAR *name, size_t maxUnits) {
  if (!name || !name[0]) return false;
  size_t n = 0;
  for (; n < maxUnits && name[n]; ++n) {
    const WCHAR c = name[n];
    if (c < 0x20 || c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
        c == u'>' || c == u'|')
      return false;
  }
  if (n == maxUnits) return false;  // not terminated within its bound
  if (name[0] == u'.') return false;  // ".", ".." and hidden names
  return true;
}

void pdlBindSpoolerShim(PDEV *pdev, DWORD jobId) {
  if (!pdev->shim.fWanted || pdev->shim.hModule) return;
  if (!pdev->output.fRecordMode) {
    // The model asks for no record stream: nothing would be handed to a shim.
    pdev->shim.fWanted = 0;
    return;
  }
  WCHAR name[kValueBytes / sizeof(WCHAR) + 1];
  if (!ReadValue(pdev->hPrinter, name) && !ReadValueByName(pdev->hPrinter, name)) {
    GoPlain(pdev);
    return;
  }
  const size_t maxUnits = kValueBytes / sizeof(WCHAR);
  const WCHAR *folder = pdlModuleFolder();
  size_t folderLen = 0, nameLen = 0;
  while (folder && folder[folderLen]) ++folderLen;
  if (!pdlIsBareModuleName(name, maxUnits)) {
    GoPlain(pdev);
    return;
  }
  while (name[nameLen]) ++nameLen;
  if (folderLen + nameLen + 1 > MAX_PATH) {
    GoPlain(pdev);
    return;
  }
  WCHAR path[MAX_PATH];
  for (size_t i = 0; i < folderLen; ++i) path[i] = folder[i];
  for (size_t i = 0; i <= nameLen; ++i) path[folderLen + i] = name[i];
  HMODULE module = LoadLibraryW(path);
  if (!module) {
    GoPlain(pdev);
    return;
  }
  pdev->shim.hModule = module;
  for (int i = 0; i < 7; ++i) pdev->shim.apfn[i] = reinterpret_cast<PFN>(GetProcAddress(module, kEntryNames[i]));
  if (!pdev->shim.apfn[SHIM_STARTDOC] || !pdev->shim.apfn[SHIM_WRITEPRINTER] || !pdev->shim.apfn[SHIM_ENDDOC] ||
      !pdev->shim.apfn[SHIM_CLOSE]) {
    GoPlain(pdev);
    return;
  }
  auto start = ShimEntry<PFN_DRVSPLSTARTDOC>(pdev, SHIM_STARTDOC);
  pdev->shim.hJob = start(pdev->hPrinter, jobId);
  if (!pdev->shim.hJob) GoPlain(pdev);
}

void pdlReleaseSpoolerShim(PDEV *pdev, BOOL aborted) {
  if (!pdev->shim.hModule) return;
  if (pdev->shim.hJob) {
    auto abort = ShimEntry<PFN_DRVSPLJOB>(pdev, SHIM_ABORT);
    auto end = ShimEntry<PFN_DRVSPLJOB>(pdev, SHIM_ENDDOC);
    if (aborted && abort) abort(pdev->shim.hJob);
    else if (end) end(pdev->shim.hJob);
    if (auto close = ShimEntry<PFN_DRVSPLCLOSE>(pdev, SHIM_CLOSE)) close(pdev->shim.hJob);
  }
  Unbind(pdev);
}

BOOL pdlShimStartPage(PDEV *pdev) {
  auto f = ShimEntry<PFN_DRVSPLJOB>(pdev, SHIM_STARTPAGE);
  if (!pdev->shim.hModule || !pdev->shim.hJob || !f) return TRUE;
  return f(pdev->shim.hJob) ? TRUE : FALSE;
}

BOOL pdlShimEndPage(PDEV *pdev) {
  auto f = ShimEntry<PFN_DRVSPLJOB>(pdev, SHIM_ENDPAGE);
  if (!pdev->shim.hModule || !pdev->shim.hJob || !f) return TRUE;
  return f(pdev->shim.hJob) ? TRUE : FALSE;
}
