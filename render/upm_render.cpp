// The graphics driver's user-paper store: one record per printer index, loaded from the
// printer data "UserDefinedPaperMetrics" (the papers themselves) or from the user-paper file
// that value names, copied at their stored size; the queries and the generic callback that
// answer from it. Reads only: the printer interface DLL owns the data and the file.
#include "upm_render.h"

#include <winspool.h>

#include <cstring>

#include "driver.h"
#include "papers.h"

namespace render {

namespace {

// More papers than any store holds: bounds what a damaged value or file can make us copy.
constexpr size_t kMaxPapers = 4096;
const WCHAR kValueName[] = u"UserDefinedPaperMetrics";
// The printer data of a file-kind store holds the file's name: at most 260 bytes of it.
constexpr DWORD kFileNameBytes = 260;

UPMRECORD **g_table = nullptr;  // NUM_DEVICES pointers
int g_lastIndex = -1;           // the device of the last call that had an MCB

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

template <typename T>
T *Allocate(size_t bytes) {
  return static_cast<T *>(static_cast<void *>(GlobalAlloc(GPTR, bytes)));
}

void Release(void *block) {
  if (block) GlobalFree(static_cast<HGLOBAL>(block));
}

// The winspool functions take the value name as a writable string.
struct ValueName {
  WCHAR text[sizeof(kValueName) / sizeof(WCHAR)];
  ValueName() { std::memcpy(text, kValueName, sizeof(kValueName)); }
};

bool HasUserSizePaper(const MODELDATA *root) {
  const DMPAPER *papers = ModelDataTable<DMPAPER>(root, MDT_PAPERS);
  const LONG n = ModelDataValue(root, MDT_NUM_PAPERS);
  for (LONG i = 0; papers && i < n; ++i)
    if (papers[i].dmPaperSize == DMPAPER_USER) return true;
  return false;
}

// One past the last paper number above 256 of the model's table (257 when there is none).
LONG BaseNumber(const MODELDATA *root) {
  const DMPAPER *papers = ModelDataTable<DMPAPER>(root, MDT_PAPERS);
  const LONG n = ModelDataValue(root, MDT_NUM_PAPERS);
  LONG last = DMPAPER_USER;
  for (LONG i = 0; papers && i < n; ++i)
    if (papers[i].dmPaperSize > DMPAPER_USER) last = papers[i].dmPaperSize;
  return last + 1;
}

// The printer handle a settings record carries (run-time item 3113); none without an MCB to
// place the field.
HANDLE RecordPrinter(MCB *mcb, CDEVMODE *record) {
  if (!mcb || !record) return nullptr;
  const BYTE *field = SettingField(mcb, record, mcb->iFullSize, ITEM_hPrinter, sizeof(LONG));
  if (!field) return nullptr;
  LONG handle = 0;
  std::memcpy(&handle, field, sizeof(handle));
  return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(handle));
}

void DropPapers(UPMRECORD *s) {
  Release(s->papers);
  s->papers = nullptr;
  s->numUserPapers = 0;
  s->capacity = 0;
  s->basePaper = 0;
}

// The whole value "UserDefinedPaperMetrics" into a block of exactly its size.
bool ReadPrinterDataPapers(HANDLE printer, BYTE **block, size_t *size) {
  if (!printer) return false;
  ValueName name;
  DWORD type = 0, needed = 0;
  // A missing value (or an empty one) is not ERROR_MORE_DATA: the printer has no papers.
  if (GetPrinterDataW(printer, name.text, &type, nullptr, 0, &needed) != ERROR_MORE_DATA ||
      needed == 0)
    return false;
  BYTE *bytes = Allocate<BYTE>(needed);
  if (!bytes) return false;
  DWORD got = 0;
  if (GetPrinterDataW(printer, name.text, &type, bytes, needed, &got) != ERROR_SUCCESS ||
      got > needed) {
    Release(bytes);
    return false;
  }
  *block = bytes;
  *size = got;
  return true;
}

// The user-paper file the printer data names, mapped read-only and copied whole.
bool ReadFilePapers(HANDLE printer, BYTE **block, size_t *size) {
  if (!printer) return false;
  ValueName value;
  WCHAR name[kFileNameBytes / sizeof(WCHAR) + 1] = {};
  DWORD type = 0, needed = 0;
  if (GetPrinterDataW(printer, value.text, &type, reinterpret_cast<LPBYTE>(name), kFileNameBytes,
                      &needed) != ERROR_SUCCESS || !name[0])
    return false;
  WCHAR path[MAX_PATH];
  if (!::UPMhandler::BuildDataBaseFileName(name, path)) return false;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = false;
  DWORD high = 0;
  const DWORD length = GetFileSize(file, &high);
  if (length != INVALID_FILE_SIZE && high == 0 && length > 0) {
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping) {
      const void *view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
      if (view) {
        const size_t copied = length < kMaxPapers * sizeof(UPM_PAPER) ? length : kMaxPapers * sizeof(UPM_PAPER);
        BYTE *bytes = Allocate<BYTE>(copied);
        if (bytes) {
          std::memcpy(bytes, view, copied);
          *block = bytes;
          *size = copied;
          ok = true;
        }
        UnmapViewOfFile(view);
      }
      CloseHandle(mapping);
    }
  }
  CloseHandle(file);
  return ok;
}

// Reads the record's papers again; on any failure the record holds none and stays unloaded,
// so the next call asks again.
LONG RestoreRecord(UPMRECORD *s, const MODELDATA *root) {
  DropPapers(s);
  BYTE *block = nullptr;
  size_t size = 0;
  const bool read = s->storageKind == UPM_STORAGE_FILE ? ReadFilePapers(s->hPrinter, &block, &size)
                                                       : ReadPrinterDataPapers(s->hPrinter, &block, &size);
  if (!read) return 0;
  if (!HasUserSizePaper(root)) {
    Release(block);
    return 0;
  }
  // A size that is not a whole number of records: the whole ones count, the rest is ignored.
  size_t count = size / sizeof(UPM_PAPER);
  if (count > kMaxPapers) count = kMaxPapers;
  s->papers = reinterpret_cast<UPM_PAPER *>(block);
  s->numUserPapers = static_cast<LONG>(count);
  s->capacity = s->numUserPapers;
  s->paperUnits = ModelDataValue(root, MDT_PAPER_UNITS);
  const LONG base = BaseNumber(root);
  for (size_t i = 0; i < count; ++i) {
    s->papers[i].dwPaperNumber = static_cast<DWORD>(base + static_cast<LONG>(i));
    s->papers[i].szName[63] = 0;  // a stored name need not end inside its field
  }
  s->basePaper = base;
  return 1;
}

const MODELDATA *RootOf(MCB *mcb, int index) {
  return mcb ? mcb->pModelData : ModelRootOfDevice(index);
}

// The device index of a call: the MCB's, or the last one seen when there is none.
int IndexOf(MCB *mcb) {
  if (mcb) {
    if (mcb->iPrinterIndex < 0 || mcb->iPrinterIndex >= NUM_DEVICES) return -1;
    g_lastIndex = mcb->iPrinterIndex;
  }
  return g_lastIndex;
}

// The device's record, created on its first use with a settings record of a job (never for
// the MCB's default record, which carries no printer), its printer handle refreshed; nullptr
// when there is none. Reads no papers.
UPMRECORD *FindRecord(MCB *mcb, CDEVMODE *record, int *deviceIndex) {
  if (!g_table) {
    g_table = Allocate<UPMRECORD *>(NUM_DEVICES * sizeof(UPMRECORD *));
    if (!g_table) return nullptr;
  }
  const int index = IndexOf(mcb);
  if (index < 0) return nullptr;
  UPMRECORD *s = g_table[index];
  if (!s) {
    if (!mcb || !record || record == mcb->pDefaultDM) return nullptr;
    UPMCONFIG config = {UPM_DEFAULT_CAPACITY, UPM_STORAGE_PRINTERDATA, 0, 0};
    if (HasUserSizePaper(mcb->pModelData)) config = ::UPMhandler::ReadConfiguration(mcb, record);
    HANDLE printer = RecordPrinter(mcb, record);
    if (!printer) return nullptr;
    s = Allocate<UPMRECORD>(sizeof(UPMRECORD));
    if (!s) return nullptr;
    s->hPrinter = printer;
    s->numModelPapers = ModelDataValue(mcb->pModelData, MDT_NUM_PAPERS);
    s->storageKind = config.storageKind == UPM_STORAGE_FILE ? UPM_STORAGE_FILE : UPM_STORAGE_PRINTERDATA;
    s->fileNameRef = config.fileNameRef;
    g_table[index] = s;
  }
  // The handle of the newest job: an older one may be closed by now.
  if (HANDLE printer = RecordPrinter(mcb, record)) s->hPrinter = printer;
  *deviceIndex = index;
  return s;
}

// Lock under the store's lock: the loaded record, or nullptr.
UPMRECORD *LockRecord(MCB *mcb, CDEVMODE *record) {
  int index = -1;
  UPMRECORD *s = FindRecord(mcb, record, &index);
  if (!s) return nullptr;
  if (s->basePaper) return s;
  return RestoreRecord(s, RootOf(mcb, index)) ? s : nullptr;
}

}  // namespace

LONG UPMhandler::Lock(MCB *mcb, CDEVMODE *record) {
  Guard g;
  return LockRecord(mcb, record) ? 1 : 0;
}

LONG UPMhandler::Restore(MCB *mcb, CDEVMODE *record) {
  Guard g;
  int index = -1;
  UPMRECORD *s = FindRecord(mcb, record, &index);
  return s ? RestoreRecord(s, RootOf(mcb, index)) : 0;
}

void UPMhandler::Free() {
  Guard g;
  if (g_table) {
    for (int i = 0; i < NUM_DEVICES; ++i) {
      if (!g_table[i]) continue;
      Release(g_table[i]->papers);
      Release(g_table[i]);
      g_table[i] = nullptr;
    }
    Release(g_table);
  }
  g_table = nullptr;
  g_lastIndex = -1;
}

LONG UPMhandler::GetPaperCount(MCB *mcb, CDEVMODE *record) {
  Guard g;
  const UPMRECORD *s = LockRecord(mcb, record);
  return s ? s->numUserPapers : 0;
}

LONG UPMhandler::GetBasePaperType(MCB *mcb, CDEVMODE *record) {
  Guard g;
  const UPMRECORD *s = LockRecord(mcb, record);
  return s ? s->basePaper : 0;
}

BOOL UPMhandler::GetPaperMetrics(MCB *mcb, CDEVMODE *record, LONG index, UPM_PAPER *out) {
  Guard g;
  const UPMRECORD *s = LockRecord(mcb, record);
  if (!s || !out || index < 0 || index >= s->numUserPapers) return FALSE;
  *out = s->papers[index];
  return TRUE;
}

BOOL UPMhandler::GetMetric(MCB *mcb, CDEVMODE *record, PAPERMETRICS *destination, LONG index) {
  Guard g;
  const UPMRECORD *s = LockRecord(mcb, record);
  if (!s || !destination || index < 0 || index >= s->numUserPapers) return FALSE;
  const bool landscape = record && record->dm.dmOrientation == DMORIENT_LANDSCAPE;
  *destination = landscape ? s->papers[index].landscape : s->papers[index].portrait;
  return TRUE;
}

const UPMRECORD *UPMhandler::Record(int printerIndex) {
  Guard g;
  if (!g_table || printerIndex < 0 || printerIndex >= NUM_DEVICES) return nullptr;
  return g_table[printerIndex];
}

LONG ModelGenericCallBack(MCB *mcb, LONG, LONG request, void *data) {
  static const USERPAPERSOURCE kStore{UPMhandler::GetBasePaperType, UPMhandler::GetPaperCount,
                                      UPMhandler::GetPaperMetrics};
  return AnswerUserPaperRequest(mcb, request, data, kStore);
}

}  // namespace render
