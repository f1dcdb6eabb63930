// The user paper store: per-printer blocks of user-defined papers, loaded once from the
// printer data or a file in the system directory, answered under one process-wide lock.
#include "userpaper.h"
#include "uitables.h"

#include <winspool.h>

#include <cstring>
#include <vector>

namespace {

// One printer index's store: a header, then room for `capacity` records.
struct UPMhandlerStatics {
  HANDLE hPrinter;           // the last one seen, for reading printer data
  LONG numBuiltIn;           // papers of the model
  LONG inUse;
  LONG capacity;
  UPM_PAPER *records;        // just behind the header
  LONG unitsPerInch;         // MODELDATA id 38
  LONG base;                 // 0 until loaded
  LONG storageKind;
  LONG third;
  SETTINGREF fileNameRef;
  const MODELDATA *root;
};

UPMhandlerStatics **lpUPM = nullptr;
int iSavePrinterIndex = -1;
DWORD iKeepDevmodeSize = 0;      // printer-sticky offset of the last look-up with an MCB
DWORD iKeepSaveDevmodeSize = 0;  // its run-time offset
DWORD iKeepFullSize = 0;         // its record size (bounds the resolution)
const WCHAR szKeyName[] = u"UserDefinedPaperMetrics";
const WCHAR szFileName[] = u"PAPERDEF";
bool g_haveOverride = false;
UPMCONFIG g_override = {};

CRITICAL_SECTION &StoreLock() {
  static CRITICAL_SECTION cs;
  static const bool ready = (InitializeCriticalSection(&cs), true);
  (void)ready;
  return cs;
}

struct Guard {
  Guard() { EnterCriticalSection(&StoreLock()); }
  ~Guard() { LeaveCriticalSection(&StoreLock()); }
  Guard(const Guard &) = delete;
  Guard &operator=(const Guard &) = delete;
};

void Assert(int line) {
  WCHAR text[40];
  wsprintfW(text, u"ASSERT upmcbk %d\r\n", line);
  OutputDebugStringW(text);
}

void CopyText(WCHAR *out, const WCHAR *in, size_t units) {
  size_t i = 0;
  for (; in && i + 1 < units && in[i]; ++i) out[i] = in[i];
  out[i] = 0;
}

// The text of a settings field, read no further than the record's end.
void SettingText(MCB *mcb, CDEVMODE *record, SETTINGREF ref, WCHAR *out, size_t units) {
  out[0] = 0;
  const BYTE *p = GetDevmodeEntry(mcb, record, ref);
  if (!p) return;
  const DWORD full = mcb ? mcb->iFullSize : iKeepFullSize;
  const size_t room = (reinterpret_cast<const BYTE *>(record) + full - p) / sizeof(WCHAR);
  size_t i = 0;
  for (; i + 1 < units && i < room; ++i) {
    WCHAR c;
    std::memcpy(&c, p + i * sizeof(WCHAR), sizeof(c));
    if (!c) break;
    out[i] = c;
  }
  out[i] = 0;
}

// Base paper number: one past the last number above 256 in the model's list (256 when there
// is none); 0 when the model has no custom paper.
LONG BaseNumber(const MODELDATA *root) {
  const DMPAPER *papers = ModelDataTable<DMPAPER>(root, MDT_PAPERS);
  const LONG n = ModelDataValue(root, MDT_NUM_PAPERS);
  if (!papers) return 0;
  bool custom = false;
  LONG last = 256;
  for (LONG i = 0; i < n; ++i) {
    if (papers[i].dmPaperSize == DMPAPER_USER) custom = true;
    if (papers[i].dmPaperSize > 256) last = papers[i].dmPaperSize;
  }
  return custom ? last + 1 : 0;
}

// Takes up to `capacity` whole records from `bytes`.
void TakeRecords(UPMhandlerStatics *s, const BYTE *bytes, size_t size) {
  size_t n = size / sizeof(UPM_PAPER);
  if (n > static_cast<size_t>(s->capacity)) n = static_cast<size_t>(s->capacity);
  std::memset(s->records, 0, static_cast<size_t>(s->capacity) * sizeof(UPM_PAPER));
  if (n) std::memcpy(s->records, bytes, n * sizeof(UPM_PAPER));
  s->inUse = static_cast<LONG>(n);
}

// Loads the papers; false when they cannot be read now (the store stays unloaded and is asked
// again next time).
bool Restore(MCB *mcb, CDEVMODE *record, UPMhandlerStatics *s) {
  if (s->storageKind == UPM_STORAGE_FILE) {
    WCHAR name[128];
    if (s->fileNameRef && record) SettingText(mcb, record, s->fileNameRef, name, 128);
    else name[0] = 0;
    if (!name[0]) CopyText(name, szFileName, 128);
    WCHAR path[MAX_PATH];
    if (!UPMhandler::BuildDataBaseFileName(name, path)) return false;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_RANDOM_ACCESS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD err = GetLastError();
      if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) return false;
      s->inUse = 0;  // no file: no papers
    } else {
      std::vector<BYTE> bytes(static_cast<size_t>(s->capacity) * sizeof(UPM_PAPER));
      DWORD got = 0;
      const BOOL ok = bytes.empty() || ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
      CloseHandle(file);
      if (!ok) return false;
      TakeRecords(s, bytes.data(), got);
    }
  } else {
    if (!s->hPrinter) return false;  // nothing to read from yet
    WCHAR key[32];
    CopyText(key, szKeyName, 32);
    DWORD type = 0, needed = 0;
    DWORD err = GetPrinterDataW(s->hPrinter, key, &type, nullptr, 0, &needed);
    if (err == ERROR_FILE_NOT_FOUND || (err == ERROR_SUCCESS && needed == 0)) {
      s->inUse = 0;
    } else if (err != ERROR_MORE_DATA) {
      return false;
    } else {
      std::vector<BYTE> bytes(needed);
      err = GetPrinterDataW(s->hPrinter, key, &type, bytes.data(), needed, &needed);
      if (err != ERROR_SUCCESS) return false;
      TakeRecords(s, bytes.data(), needed);
    }
  }
  const LONG base = BaseNumber(s->root);
  if (!base) return false;
  s->unitsPerInch = ModelDataValue(s->root, MDT_PAPER_UNITS);
  for (LONG i = 0; i < s->inUse; ++i) {
    s->records[i].dwPaperNumber = static_cast<DWORD>(base + i);
    s->records[i].szName[63] = 0;  // stored names need not end inside their field
  }
  s->base = base;
  return true;
}

// For file storage: the printer data names the store file.
void EnsureFileNameInRegistry(MCB *mcb, CDEVMODE *record, UPMhandlerStatics *s) {
  if (!s->hPrinter) return;
  WCHAR name[128];
  if (s->fileNameRef && record) SettingText(mcb, record, s->fileNameRef, name, 128);
  else name[0] = 0;
  if (!name[0]) CopyText(name, szFileName, 128);
  WCHAR key[32];
  CopyText(key, szKeyName, 32);
  WCHAR stored[131] = {};
  DWORD type = 0, needed = 0;
  if (GetPrinterDataW(s->hPrinter, key, &type, reinterpret_cast<LPBYTE>(stored), 260, &needed) ==
          ERROR_SUCCESS &&
      type == REG_SZ && lstrcmpW(stored, name) == 0)
    return;
  DWORD size = 0;
  GetPrinterW(s->hPrinter, 2, nullptr, 0, &size);
  if (size < sizeof(PRINTER_INFO_2W)) return;
  std::vector<BYTE> info(size);
  DWORD again = 0;
  if (!GetPrinterW(s->hPrinter, 2, info.data(), size, &again)) {
    if (again != size) Assert(379);
    return;
  }
  const auto *pi = reinterpret_cast<const PRINTER_INFO_2W *>(info.data());
  if (!pi->pPrinterName) return;
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE writer = nullptr;
  if (!OpenPrinterW(pi->pPrinterName, &writer, &defaults)) return;
  SetPrinterDataW(writer, key, REG_SZ, reinterpret_cast<LPBYTE>(name),
                  static_cast<DWORD>((lstrlenW(name) + 1) * sizeof(WCHAR)));
  ClosePrinter(writer);
}

// The start of every query: the printer's block, loaded; nullptr when not loaded.
UPMhandlerStatics *Lock(MCB *mcb, CDEVMODE *record) {
  if (!lpUPM) {
    lpUPM = static_cast<UPMhandlerStatics **>(
        static_cast<void *>(GlobalAlloc(GPTR, NUM_DEVICES * sizeof(UPMhandlerStatics *))));
    if (!lpUPM) {
      Assert(1354);
      return nullptr;
    }
  }
  int index = iSavePrinterIndex;
  if (mcb) {
    if (mcb->iPrinterIndex < 0 || mcb->iPrinterIndex >= NUM_DEVICES) return nullptr;
    index = iSavePrinterIndex = mcb->iPrinterIndex;
    iKeepDevmodeSize = mcb->iOffsetPS;
    iKeepSaveDevmodeSize = mcb->iOffsetSS;
    iKeepFullSize = mcb->iFullSize;
  }
  if (index < 0) {
    Assert(1318);
    return nullptr;
  }
  UPMhandlerStatics *s = lpUPM[index];
  if (!s) {
    if (mcb && record == mcb->pDefaultDM) return nullptr;
    const UPMCONFIG cfg = UPMhandler::ReadConfiguration(mcb, record);
    const LONG capacity = cfg.capacity < 0 ? 0 : cfg.capacity > 4096 ? 4096 : cfg.capacity;
    const size_t bytes = sizeof(UPMhandlerStatics) + static_cast<size_t>(capacity) * sizeof(UPM_PAPER);
    s = static_cast<UPMhandlerStatics *>(static_cast<void *>(GlobalAlloc(GPTR, bytes)));
    if (!s) {
      Assert(1505);
      return nullptr;
    }
    s->root = mcb ? mcb->pModelData : ModelRootOfDevice(index);
    s->capacity = capacity;
    s->records = reinterpret_cast<UPM_PAPER *>(s + 1);
    s->numBuiltIn = ModelDataValue(s->root, MDT_NUM_PAPERS);
    s->storageKind = cfg.storageKind;
    s->third = cfg.third;
    s->fileNameRef = cfg.fileNameRef;
    lpUPM[index] = s;
  }
  if (record) {
    const BYTE *field = GetDevmodeEntry(mcb, record, SREF_SS(hPrinter));
    LONG handle = 0;
    if (field) std::memcpy(&handle, field, sizeof(handle));
    if (handle) s->hPrinter = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(handle));
  }
  if (s->storageKind == UPM_STORAGE_FILE) EnsureFileNameInRegistry(mcb, record, s);
  if (s->base == 0 && !Restore(mcb, record, s)) return nullptr;
  return s;
}

}  // namespace

namespace {

// The storage controls of one page or dialog: 7099 the capacity, 7098 the storage kind, 7097
// the third value (each the value of the control's setting in the record), 7096 the setting
// that names the store file.
void ScanStorageControls(const TAB &tab, MCB *mcb, CDEVMODE *record, UPMCONFIG *cfg) {
  for (LONG i = 0; tab.pControls && i < tab.iNumControls; ++i) {
    const Control &c = tab.pControls[i];
    LONG *target = c.iControlId == 7099   ? &cfg->capacity
                   : c.iControlId == 7098 ? &cfg->storageKind
                   : c.iControlId == 7097 ? &cfg->third
                                          : nullptr;
    if (c.iControlId == 7096) cfg->fileNameRef = c.setting;
    if (!target || !record) continue;
    const BYTE *field = GetDevmodeEntry(mcb, record, c.setting);
    if (field) std::memcpy(target, field, sizeof(LONG));
  }
}

}  // namespace

UPMCONFIG UPMhandler::ReadConfiguration(const MCB *mcb, const CDEVMODE *record) {
  if (g_haveOverride) return g_override;
  UPMCONFIG cfg = {UPM_DEFAULT_CAPACITY, UPM_STORAGE_PRINTERDATA, 0, 0};
  const MODELDATA *root = mcb ? mcb->pModelData : nullptr;
  const DMPAPER *papers = ModelDataTable<DMPAPER>(root, MDT_PAPERS);
  bool custom = false;
  for (LONG i = 0; papers && i < ModelDataValue(root, MDT_NUM_PAPERS); ++i) custom |= papers[i].dmPaperSize == 256;
  if (!custom) return cfg;
  // The scan reads settings only; the record and block are not changed.
  MCB *m = const_cast<MCB *>(mcb);
  CDEVMODE *r = const_cast<CDEVMODE *>(record);
  if (const tabList *tabs = ModelDataTable<tabList>(root, MDT_TAB_LIST))
    for (LONG i = 0; tabs->pPages && i < tabs->iNumPages; ++i) ScanStorageControls(tabs->pPages[i], m, r, &cfg);
  if (const DialogList *dialogs = ModelDataTable<DialogList>(root, MDT_DIALOG_LIST))
    for (LONG i = 0; dialogs->pDialogs && i < dialogs->iNumDialogs; ++i)
      ScanStorageControls(dialogs->pDialogs[i].tab, m, r, &cfg);
  return cfg;
}

void UPMhandler::SetConfigurationOverride(const UPMCONFIG *config) {
  Guard g;
  g_haveOverride = config != nullptr;
  if (config) g_override = *config;
}

BOOL UPMhandler::BuildDataBaseFileName(const WCHAR *name, WCHAR *out) {
  if (!name || !out) return FALSE;
  WCHAR path[MAX_PATH];
  UINT n = GetSystemDirectoryW(path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return FALSE;
  const size_t nameLength = static_cast<size_t>(lstrlenW(name));
  if (n + 1 + nameLength + 4 >= MAX_PATH) return FALSE;
  path[n++] = u'\\';
  for (size_t i = 0; i < nameLength; ++i) path[n++] = (name[i] == u'/' || name[i] == u'\\') ? u'_' : name[i];
  const WCHAR ext[] = u".upm";
  for (size_t i = 0; i < 4; ++i) path[n++] = ext[i];
  path[n] = 0;
  CopyText(out, path, MAX_PATH);
  return TRUE;
}

LONG UPMhandler::GetPaperCount(MCB *mcb, CDEVMODE *record) {
  Guard g;
  const UPMhandlerStatics *s = Lock(mcb, record);
  return s ? s->inUse : 0;
}

BOOL UPMhandler::GetPaperName(MCB *mcb, CDEVMODE *record, LONG index, WCHAR *buffer, LONG size) {
  Guard g;
  const UPMhandlerStatics *s = Lock(mcb, record);
  if (!s || !buffer || size <= 0 || index < 0 || index >= s->inUse) return FALSE;
  CopyText(buffer, s->records[index].szName, static_cast<size_t>(size));
  return TRUE;
}

BOOL UPMhandler::GetPaperMetrics(MCB *mcb, CDEVMODE *record, LONG index, UPM_PAPER *out) {
  Guard g;
  const UPMhandlerStatics *s = Lock(mcb, record);
  if (!s || !out || index < 0 || index >= s->inUse) return FALSE;
  *out = s->records[index];
  return TRUE;
}

BOOL UPMhandler::GetMetric(MCB *mcb, CDEVMODE *record, PAPERMETRICS *destination, LONG index) {
  Guard g;
  const UPMhandlerStatics *s = Lock(mcb, record);
  if (!s || !destination || index < 0 || index >= s->inUse) return FALSE;
  const bool landscape = record && record->dm.dmOrientation == DMORIENT_LANDSCAPE;
  *destination = landscape ? s->records[index].landscape : s->records[index].portrait;
  return TRUE;
}

LONG UPMhandler::GetEquivalentPaperType(MCB *mcb, CDEVMODE *record, LONG paperNumber) {
  Guard g;
  const UPMhandlerStatics *s = Lock(mcb, record);
  if (!s || s->inUse == 0 || paperNumber < s->base) return paperNumber;
  const long long index = static_cast<long long>(paperNumber) - s->base;
  if (index >= s->inUse) return paperNumber;
  const DWORD eq = s->records[index].dwEquivalent;
  const DMPAPER *papers = ModelDataTable<DMPAPER>(s->root, MDT_PAPERS);
  // The stored index comes from outside: only a paper of the model's list stands in.
  if (!papers || eq >= static_cast<DWORD>(s->numBuiltIn)) return paperNumber;
  return papers[eq].dmPaperSize;
}

LONG UPMhandler::GetBasePaperType(MCB *mcb, CDEVMODE *record) {
  Guard g;
  const UPMhandlerStatics *s = Lock(mcb, record);
  return s ? s->base : UPM_BASE_NOT_LOADED;
}

void UPMhandler::FreeStorage() {
  Guard g;
  if (lpUPM) {
    for (int i = 0; i < NUM_DEVICES; ++i)
      if (lpUPM[i]) GlobalFree(static_cast<HGLOBAL>(static_cast<void *>(lpUPM[i])));
    GlobalFree(static_cast<HGLOBAL>(static_cast<void *>(lpUPM)));
  }
  lpUPM = nullptr;
  iSavePrinterIndex = -1;
  iKeepDevmodeSize = iKeepSaveDevmodeSize = iKeepFullSize = 0;
}

BYTE *GetDevmodeEntry(MCB *mcb, CDEVMODE *record, SETTINGREF ref) {
  Guard g;  // the remembered offsets are the store's state
  if (!record || ref == 0) return nullptr;
  if (mcb) return ResolveSettingRef(record, mcb->iFullSize, ref, mcb->iOffsetPS, mcb->iOffsetSS);
  if (!iKeepDevmodeSize || !iKeepSaveDevmodeSize) {
    Assert(iKeepDevmodeSize ? 450 : 449);
    return nullptr;
  }
  return ResolveSettingRef(record, iKeepFullSize, ref, iKeepDevmodeSize, iKeepSaveDevmodeSize);
}

LONG UPMGetPaperCount(MCB *mcb, CDEVMODE *record) { return UPMhandler::GetPaperCount(mcb, record); }
BOOL UPMGetPaperName(MCB *mcb, CDEVMODE *record, LONG index, WCHAR *buffer, LONG size) {
  return UPMhandler::GetPaperName(mcb, record, index, buffer, size);
}
BOOL UPMGetPaperMetrics(MCB *mcb, CDEVMODE *record, LONG index, UPM_PAPER *out) {
  return UPMhandler::GetPaperMetrics(mcb, record, index, out);
}
BOOL UPMGetMetric(MCB *mcb, CDEVMODE *record, PAPERMETRICS *destination, LONG index) {
  return UPMhandler::GetMetric(mcb, record, destination, index);
}
LONG UPMGetEquivalentPaperType(MCB *mcb, CDEVMODE *record, LONG paperNumber) {
  return UPMhandler::GetEquivalentPaperType(mcb, record, paperNumber);
}
LONG UPMGetBasePaperType(MCB *mcb, CDEVMODE *record) { return UPMhandler::GetBasePaperType(mcb, record); }
void UPMFreeStorage() { UPMhandler::FreeStorage(); }
