// Binding of the printer interface DLL at every document start: its file name is string
// resource 1000 of this module, loaded from this module's own folder, its SPL* hooks looked
// up by name. Also the spooler-function table handed to it and the one place that writes
// bytes to the printer.
#include <winspool.h>

#include <mutex>

#include "shim.h"

namespace {

HINSTANCE g_instance = nullptr;
// The printer interface DLL; written at document starts, released at process detach.
std::mutex g_bindLock;
HMODULE g_interfaceDll = nullptr;

constexpr UINT kInterfaceNameId = 1000;
constexpr int kNameUnits = 256;
constexpr DWORD kPathLimit = 259;  // the folder and the name must stay below this
const WCHAR kNoInterfaceDll[] = u"XXXXXXXX.XXX";

bool SameText(const WCHAR *a, const WCHAR *b) {
  for (;; ++a, ++b) {
    if (*a != *b) return false;
    if (!*a) return true;
  }
}

// The DLL is loaded from this module's own folder only: a bare file name.
bool IsBareFileName(const WCHAR *name) {
  if (!name[0] || name[0] == u'.') return false;
  for (const WCHAR *p = name; *p; ++p)
    if (*p < 0x20 || *p == u'\\' || *p == u'/' || *p == u':' || *p == u'*' || *p == u'?' || *p == u'"' ||
        *p == u'<' || *p == u'>' || *p == u'|')
      return false;
  return true;
}

HMODULE LoadInterfaceDll() {
  WCHAR name[kNameUnits + 1] = {};
  if (LoadStringW(g_instance, kInterfaceNameId, name, kNameUnits + 1) <= 0) return nullptr;
  if (SameText(name, kNoInterfaceDll) || !IsBareFileName(name)) return nullptr;
  WCHAR path[MAX_PATH + 1] = {};
  const DWORD got = GetModuleFileNameW(g_instance, path, MAX_PATH);
  if (got == 0 || got >= MAX_PATH) return nullptr;
  DWORD folder = got;
  while (folder > 0 && path[folder - 1] != u'\\' && path[folder - 1] != u'/') --folder;
  DWORD nameUnits = 0;
  while (name[nameUnits]) ++nameUnits;
  if (folder + nameUnits >= kPathLimit) return nullptr;
  for (DWORD i = 0; i <= nameUnits; ++i) path[folder + i] = name[i];
  return LoadLibraryW(path);
}

template <class F>
F Bind(HMODULE module, const char *name) {
  // Through the generic function type, as a looked-up address has no signature of its own.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

void SplSetInstance(HINSTANCE instance) { g_instance = instance; }
HINSTANCE SplInstance() { return g_instance; }

SPLHOOKS SplBindInterfaceDll() {
  SPLHOOKS hooks{};
  std::lock_guard<std::mutex> guard(g_bindLock);
  HMODULE module = LoadInterfaceDll();
  if (module) {
    // One reference is kept for the life of this module; a later start finds the same DLL.
    if (g_interfaceDll == module) FreeLibrary(module);
    else if (!g_interfaceDll) g_interfaceDll = module;
    // A different file than before (the DLL was replaced): both stay loaded, as jobs that
    // began earlier still call into the first one.
  }
  if (!module) return hooks;
  hooks.hModule = module;
  hooks.pfnStartDoc = Bind<PFN_SPLSTARTDOC>(module, "SPLStartDoc");
  hooks.pfnEndDoc = Bind<PFN_SPLENDDOC>(module, "SPLEndDoc");
  hooks.pfnAbortDoc = Bind<PFN_SPLABORTDOC>(module, "SPLAbortDoc");
  hooks.pfnStartPage = Bind<PFN_SPLSTARTPAGE>(module, "SPLStartPage");
  hooks.pfnEndPage = Bind<PFN_SPLENDPAGE>(module, "SPLEndPage");
  hooks.pfnWritePrinter = Bind<PFN_SPLWRITEPRINTER>(module, "SPLWritePrinter");
  hooks.pfnGetPrinter = Bind<PFN_SPLGETPRINTER>(module, "SPLGetPrinter");
  return hooks;
}

void SplReleaseInterfaceDll() {
  std::lock_guard<std::mutex> guard(g_bindLock);
  if (g_interfaceDll) FreeLibrary(g_interfaceDll);
  g_interfaceDll = nullptr;
}

void SplFillFunctions(SPLFUNC *f) {
  *f = SPLFUNC{};
  f->cbSize = sizeof(SPLFUNC);
  f->pfnAbortPrinter = AbortPrinter;
  f->pfnAddFormW = AddFormW;
  f->pfnAddJobW = AddJobW;
  f->pfnClosePrinter = ClosePrinter;
  f->pfnDeleteFormW = DeleteFormW;
  f->pfnDeletePrinter = DeletePrinter;
  f->pfnDeletePrinterDataW = DeletePrinterDataW;
  f->pfnEndDocPrinter = EndDocPrinter;
  f->pfnEndPagePrinter = EndPagePrinter;
  f->pfnEnumFormsW = EnumFormsW;
  f->pfnEnumJobsW = EnumJobsW;
  f->pfnEnumPrinterDataW = EnumPrinterDataW;
  f->pfnGetFormW = GetFormW;
  f->pfnGetJobW = GetJobW;
  f->pfnGetPrinterW = GetPrinterW;
  f->pfnGetPrinterDataW = GetPrinterDataW;
  f->pfnGetPrinterDriverW = GetPrinterDriverW;
  f->pfnReadPrinter = ReadPrinter;
  f->pfnResetPrinterW = ResetPrinterW;
  f->pfnScheduleJob = ScheduleJob;
  f->pfnSetFormW = SetFormW;
  f->pfnSetJobW = SetJobW;
  f->pfnSetPrinterDataW = SetPrinterDataW;
  f->pfnStartDocPrinterW = StartDocPrinterW;
  f->pfnStartPagePrinter = StartPagePrinter;
  f->pfnWaitForPrinterChange = WaitForPrinterChange;
  f->pfnWritePrinter = WritePrinter;
}

BOOL SplSendToPrinter(DRVSPLJOB *job, const void *data, DWORD size) {
  if (size == 0) return TRUE;
  DWORD written = 0;
  BOOL ok;
  if (job->hooks.pfnWritePrinter) {
    ok = job->hooks.pfnWritePrinter(job->hSplJob, const_cast<void *>(data), size, &written);
  } else {
    // Without the hook the bytes go to the job's printer itself: the handle SPLStartDoc
    // returned belongs to the DLL and means nothing to the spooler.
    ok = WritePrinter(job->hPrinter, const_cast<void *>(data), size, &written);
  }
  if (ok && written != size) {
    // A short write loses bytes of the print stream as surely as a refused one.
    SetLastError(ERROR_WRITE_FAULT);
    ok = FALSE;
  }
  if (!ok && GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_WRITE_FAULT);
  return ok ? TRUE : FALSE;
}

DRVSPLJOB *SplJobFromHandle(HANDLE handle) {
  auto *job = static_cast<DRVSPLJOB *>(handle);
  if (!job || job->dwMagic != DRVSPLJOB_MAGIC) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return job;
}
