// DrvPrinterEvent: what the driver does when a printer or a connection to one is added,
// initialised or its cache refreshed: the add-on's settings section cleared, the default
// printer-sticky data stored, the spooler shim's file name written for the PCL core, and the
// extra files the module table names registered.
#include <winddiui.h>

#include <cstring>
#include <string>

#include "environment.h"
#include "exports.h"
#include "printerdata.h"

namespace {

constexpr UINT IDS_ADDON_INI_FILE = 19049;  // "Varko5.INI"
const WCHAR kShimValue[] = u"SPLUserModePrinterDriver";

typedef HANDLE(WINAPI *PFN_RevertToPrinterSelf)();
typedef BOOL(WINAPI *PFN_ImpersonatePrinterClient)(HANDLE token);

const MODULES *ModuleEntry(const MCB *mcb, int entry) {
  const MODULES *modules = ModelDataTable<MODULES>(mcb->pModelData, MDT_MODULES);
  if (!modules || entry < 0 || entry >= ModelDataValue(mcb->pModelData, MDT_NUM_MODULES)) return nullptr;
  return &modules[entry];
}

// Events 1 and 3: the watermark add-on keeps a section per device in its INI file; a new
// printer starts without the old one's.
void ClearAddOnSection(const MCB *mcb) {
  if (!mcb->hLanguage) return;
  WCHAR file[MAX_PATH] = {};
  if (LoadStringW(mcb->hLanguage, IDS_ADDON_INI_FILE, file, MAX_PATH) <= 0) return;
  const WCHAR *device = mcb->pDevice->szName;
  WCHAR keys[4] = {};
  if (GetPrivateProfileSectionW(device, keys, 4, file) > 0 && keys[0])
    WritePrivateProfileStringW(device, nullptr, nullptr, file);
}

// Event 3 stores the default printer-sticky part; event 5 touches the printer once with the
// spooler's own identity so its cache is filled, and nothing is written.
BOOL MdlPrinterEvent(MCB *mcb, const WCHAR *printerName, INT event) {
  if (event == PRINTER_EVENT_INITIALIZE) {
    HANDLE printer = UiOpenPrinter(printerName, PRINTER_ALL_ACCESS);
    if (!printer) return TRUE;
    const BYTE *defaults = reinterpret_cast<const BYTE *>(mcb->pDefaultDM);
    SavePrinterDataToRegistry(printer, defaults + mcb->iOffsetPS, mcb->iOffsetSS - mcb->iOffsetPS);
    ClosePrinter(printer);
    return TRUE;
  }
  if (event == PRINTER_EVENT_CACHE_REFRESH) {
    HMODULE spoolss = LoadLibraryW(u"spoolss.dll");
    if (!spoolss) return TRUE;
    auto revert = reinterpret_cast<PFN_RevertToPrinterSelf>(
        reinterpret_cast<void (*)()>(GetProcAddress(spoolss, "RevertToPrinterSelf")));
    auto impersonate = reinterpret_cast<PFN_ImpersonatePrinterClient>(
        reinterpret_cast<void (*)()>(GetProcAddress(spoolss, "ImpersonatePrinterClient")));
    BOOL ok = TRUE;
    // Without both halves of the switch nothing runs as the spooler; a switch back that fails
    // fails the event, so the caller knows the thread's identity is not its own.
    HANDLE token = revert && impersonate ? revert() : nullptr;
    if (token) {
      HANDLE printer = UiOpenPrinter(printerName, 0);
      if (printer) ClosePrinter(printer);
      ok = impersonate(token);
    }
    FreeLibrary(spoolss);
    return ok;
  }
  return TRUE;
}

// Events 1 and 3: the printer data that names the spooler shim for the PCL core.
BOOL UMPDPrinterEvent(MCB *mcb, const WCHAR *printerName, INT event) {
  if (event != PRINTER_EVENT_ADD_CONNECTION && event != PRINTER_EVENT_INITIALIZE) return TRUE;
  const MODULES *shim = ModuleEntry(mcb, MODULE_ENTRY_SPOOLSHIM);
  if (!shim || !ModuleHasFile(*shim)) return TRUE;
  HANDLE printer = UiOpenPrinter(printerName, PRINTER_ALL_ACCESS);
  if (!printer) return TRUE;
  SetStringToRegistry(printer, kShimValue, shim->pszFileName);
  ClosePrinter(printer);
  return TRUE;
}

// The model's own hook: nothing further in this model.
BOOL MiniPrinterEvent(MCB *, const WCHAR *, INT, DWORD) { return TRUE; }

// Module-table entries of files to register after an event: entry 19 a file loaded once,
// entry 21 the base name of a library ("P.DLL") and a program ("C.EXE"), entry 22 a library.
constexpr int kEntryLoadOnce = 19;
constexpr int kEntryRegisterPair = 21;
constexpr int kEntryRegisterLibrary = 22;

// A name from the module table, when it names anything: a bare file name (no folder, drive or
// leading dot), so the file is the one of the driver's own folder and no other.
const WCHAR *BareModuleName(const MCB *mcb, int entry) {
  const MODULES *m = ModuleEntry(mcb, entry);
  if (!m || !ModuleHasFile(*m)) return nullptr;
  const WCHAR *name = m->pszFileName;
  if (name[0] == u'.') return nullptr;
  for (const WCHAR *c = name; *c; ++c)
    if (*c == u'\\' || *c == u'/' || *c == u':') return nullptr;
  return name;
}

// `folder` (ending in a backslash) + `name` + `suffix` into `out` of MAX_PATH units.
bool JoinPath(const WCHAR *folder, const WCHAR *name, const WCHAR *suffix, WCHAR *out) {
  size_t n = 0;
  for (const WCHAR *part : {folder, name, suffix})
    for (const WCHAR *c = part; *c; ++c) {
      if (n + 1 >= MAX_PATH) return false;
      out[n++] = *c;
    }
  out[n] = 0;
  return true;
}

typedef HRESULT(WINAPI *PFN_DllRegisterServer)();

// Loads a library of the driver's folder, calls its DllRegisterServer when asked and it has
// one, and unloads it again.
void LoadAndRegister(const WCHAR *path, bool registerServer) {
  HMODULE m = LoadLibraryW(path);
  if (!m) return;
  if (registerServer) {
    auto reg = reinterpret_cast<PFN_DllRegisterServer>(
        reinterpret_cast<void (*)()>(GetProcAddress(m, "DllRegisterServer")));
    if (reg) reg();
  }
  FreeLibrary(m);
}

void RegisterExtraFiles(const MCB *mcb, const WCHAR *printerName) {
  const WCHAR *once = BareModuleName(mcb, kEntryLoadOnce);
  const WCHAR *pair = BareModuleName(mcb, kEntryRegisterPair);
  const WCHAR *library = BareModuleName(mcb, kEntryRegisterLibrary);
  if (!once && !pair && !library) return;  // this model names none
  WCHAR folder[260 + 1] = {};
  if (!DrvGetPrinterDriverDir(printerName, folder)) return;
  WCHAR path[MAX_PATH];
  if (once && JoinPath(folder, once, u"", path)) LoadAndRegister(path, false);
  if (pair) {
    if (JoinPath(folder, pair, u"P.DLL", path)) LoadAndRegister(path, true);
    // "<folder><base>C.EXE /regserver<printer>", the program's path quoted
    WCHAR program[MAX_PATH];
    if (JoinPath(folder, pair, u"C.EXE", program)) {
      std::u16string command = u"\"";
      command += program;
      command += u"\" /regserver";
      command += printerName;
      STARTUPINFOW si{};
      si.cb = sizeof si;
      PROCESS_INFORMATION pi{};
      if (CreateProcessW(program, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
      }
    }
  }
  if (library && JoinPath(folder, library, u"", path)) LoadAndRegister(path, true);
}

}  // namespace

VARKO5U_EXPORT BOOL WINAPI DrvPrinterEvent(LPWSTR printerName, INT event, DWORD flags, LPARAM param) {
  (void)param;
  const KeepLastError keep;
  if (!printerName) return FALSE;
  MCB *mcb = UiGetModelControlBlock(printerName, nullptr, nullptr);
  if (!mcb) {
    keep.Restore();
    return FALSE;
  }
  if (event == PRINTER_EVENT_ADD_CONNECTION || event == PRINTER_EVENT_INITIALIZE) ClearAddOnSection(mcb);
  BOOL ok = MdlPrinterEvent(mcb, printerName, event);
  if (ok) ok = UMPDPrinterEvent(mcb, printerName, event);
  if (ok) ok = MiniPrinterEvent(mcb, printerName, event, flags);
  RegisterExtraFiles(mcb, printerName);
  if (ok) keep.Restore();
  return ok;
}
