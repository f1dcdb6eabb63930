// Printer-data helpers: chunked printer-sticky data, registered data files, value read and
// write-if-changed.
#include "printerdata.h"

#include <winspool.h>

#include <cstring>
#include <vector>

namespace {

constexpr DWORD kNameUnits = 64;

void Copy(WCHAR *out, const WCHAR *in, size_t units) {
  size_t i = 0;
  for (; in && i + 1 < units && in[i]; ++i) out[i] = in[i];
  out[i] = 0;
}

size_t Length(const WCHAR *s) {
  size_t n = 0;
  while (s && s[n]) ++n;
  return n;
}

// "PrinterData" for chunk 0, else "PrinterData_<n>".
void ChunkName(DWORD n, WCHAR *out) {
  if (n == 0)
    Copy(out, u"PrinterData", kNameUnits);
  else
    wsprintfW(out, u"PrinterData_%u", n);
}

bool IsMissing(DWORD err) { return err == ERROR_FILE_NOT_FOUND || err == ERROR_KEY_DELETED; }

// Reads a value whole: ERROR_SUCCESS with its bytes, or the spooler's error.
DWORD ReadValue(HANDLE printer, const WCHAR *name, std::vector<BYTE> *bytes, DWORD *type = nullptr) {
  WCHAR n[MAX_PATH];
  Copy(n, name, MAX_PATH);
  DWORD needed = 0, t = 0;
  DWORD err = GetPrinterDataW(printer, n, &t, nullptr, 0, &needed);
  bytes->clear();
  if (err == ERROR_SUCCESS && needed == 0) {
    if (type) *type = t;
    return ERROR_SUCCESS;
  }
  if (err != ERROR_MORE_DATA) return err;
  bytes->resize(needed);
  err = GetPrinterDataW(printer, n, &t, bytes->data(), needed, &needed);
  if (err == ERROR_SUCCESS) bytes->resize(needed);
  if (type) *type = t;
  return err;
}

DWORD WriteValue(HANDLE printer, const WCHAR *name, DWORD type, const void *data, DWORD size) {
  WCHAR n[MAX_PATH];
  Copy(n, name, MAX_PATH);
  return SetPrinterDataW(printer, n, type, static_cast<LPBYTE>(const_cast<void *>(data)), size);
}

// Reads exactly `size` bytes of a value into `out`; false when missing or of another size.
bool ReadExact(HANDLE printer, const WCHAR *name, void *out, DWORD size) {
  WCHAR n[MAX_PATH];
  Copy(n, name, MAX_PATH);
  DWORD needed = 0, type = 0;
  const DWORD err = GetPrinterDataW(printer, n, &type, static_cast<LPBYTE>(out), size, &needed);
  return err == ERROR_SUCCESS && needed == size;
}

// The stored size, or 0 when none (or not a 4-byte value).
DWORD StoredSize(HANDLE printer) {
  DWORD size = 0;
  return ReadExact(printer, u"PrinterDataSize", &size, sizeof(size)) ? size : 0;
}

bool WriteAll(HANDLE printer, const BYTE *data, DWORD size) {
  if (WriteValue(printer, u"PrinterDataSize", REG_DWORD, &size, sizeof(size)) != ERROR_SUCCESS)
    return false;
  DWORD done = 0;
  for (DWORD chunk = 0; done < size; ++chunk) {
    WCHAR name[kNameUnits];
    ChunkName(chunk, name);
    const DWORD n = size - done < PRINTERDATA_CHUNK ? size - done : PRINTERDATA_CHUNK;
    if (WriteValue(printer, name, REG_BINARY, data + done, n) != ERROR_SUCCESS) return false;
    done += n;
  }
  return true;
}

bool ReadAll(HANDLE printer, DWORD size, BYTE *out) {
  DWORD done = 0;
  for (DWORD chunk = 0; done < size; ++chunk) {
    if (chunk >= PRINTERDATA_MAX_CHUNKS) return false;
    WCHAR name[kNameUnits];
    ChunkName(chunk, name);
    const DWORD n = size - done < PRINTERDATA_CHUNK ? size - done : PRINTERDATA_CHUNK;
    if (!ReadExact(printer, name, out + done, n)) return false;
    done += n;
  }
  return true;
}

}  // namespace

BOOL SavePrinterDataToRegistry(HANDLE printer, const void *data, DWORD size) {
  if (!data && size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (size > PRINTERDATA_CHUNK * PRINTERDATA_MAX_CHUNKS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // What is stored now, so that a save failing halfway can put it back.
  std::vector<BYTE> before;
  const DWORD oldSize = StoredSize(printer);
  bool haveBefore = false;
  if (oldSize && oldSize <= PRINTERDATA_CHUNK * PRINTERDATA_MAX_CHUNKS) {
    before.resize(oldSize);
    haveBefore = ReadAll(printer, oldSize, before.data());
  }
  if (WriteAll(printer, static_cast<const BYTE *>(data), size)) return TRUE;
  const DWORD err = GetLastError();
  if (haveBefore) WriteAll(printer, before.data(), oldSize);
  SetLastError(err);
  return FALSE;
}

BOOL GetPrinterDataFromRegistry(HANDLE printer, DWORD *size, void *buffer) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD capacity = *size;
  const DWORD stored = StoredSize(printer);
  *size = stored;
  if (!buffer) return stored != 0;
  if (stored == 0) return FALSE;
  if (stored > capacity) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  return ReadAll(printer, stored, static_cast<BYTE *>(buffer)) ? TRUE : FALSE;
}

BOOL GetNumPrinterDataFiles(HANDLE printer, DWORD *count) {
  if (!count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *count = 0;
  std::vector<BYTE> bytes;
  const DWORD err = ReadValue(printer, u"QL4K_NumDataFiles", &bytes);
  if (IsMissing(err)) return TRUE;
  if (err != ERROR_SUCCESS) {
    SetLastError(err);
    return FALSE;
  }
  if (bytes.size() != sizeof(DWORD)) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  std::memcpy(count, bytes.data(), sizeof(DWORD));
  return TRUE;
}

BOOL SetNumPrinterDataFiles(HANDLE printer, DWORD count) {
  const DWORD err = WriteValue(printer, u"QL4K_NumDataFiles", REG_DWORD, &count, sizeof(count));
  if (err != ERROR_SUCCESS) {
    SetLastError(err);
    return FALSE;
  }
  return TRUE;
}

BOOL GetPrinterDataFileName(HANDLE printer, DWORD index, WCHAR *path, DWORD cchPath) {
  if (!path || cchPath == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  path[0] = 0;
  WCHAR name[kNameUnits];
  wsprintfW(name, u"QL4K_DataFile%u", index);
  WCHAR text[MAX_PATH + 1] = {};
  DWORD needed = 0, type = 0;
  const DWORD err = GetPrinterDataW(printer, name, &type, reinterpret_cast<LPBYTE>(text),
                                    MAX_PATH * sizeof(WCHAR), &needed);
  if (err != ERROR_SUCCESS) {
    SetLastError(err);
    return FALSE;
  }
  text[MAX_PATH] = 0;  // a stored text without its terminator still ends here
  Copy(path, text, cchPath);
  return TRUE;
}

BOOL SetPrinterDataFileName(HANDLE printer, DWORD index, const WCHAR *path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WCHAR name[kNameUnits];
  wsprintfW(name, u"QL4K_DataFile%u", index);
  const DWORD bytes = static_cast<DWORD>((Length(path) + 1) * sizeof(WCHAR));
  const DWORD err = WriteValue(printer, name, REG_SZ, path, bytes);
  if (err != ERROR_SUCCESS) {
    SetLastError(err);
    return FALSE;
  }
  return TRUE;
}

BOOL RegisterPrinterDataFile(HANDLE printer, const WCHAR *path, DWORD) {
  if (!path || !path[0] || Length(path) >= MAX_PATH) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD count = 0;
  if (!GetNumPrinterDataFiles(printer, &count)) return FALSE;
  for (DWORD i = 0; i < count; ++i) {
    WCHAR known[MAX_PATH];
    if (!GetPrinterDataFileName(printer, i, known, MAX_PATH)) return FALSE;
    if (lstrcmpiW(known, path) == 0) {
      SetLastError(ERROR_ALREADY_REGISTERED);
      return FALSE;
    }
  }
  if (!SetPrinterDataFileName(printer, count, path)) return FALSE;
  return SetNumPrinterDataFiles(printer, count + 1);
}

void PrinterIniFilePath(const WCHAR *fileName, WCHAR *out) {
  WCHAR path[2 * MAX_PATH] = {};
  UINT n = GetWindowsDirectoryW(path, MAX_PATH);
  if (n >= MAX_PATH) n = 0;
  path[n] = 0;
  if (n > 0 && path[n - 1] != u'\\') path[n++] = u'\\';
  for (size_t i = 0; fileName && fileName[i] && n < 2 * MAX_PATH - 1; ++i) path[n++] = fileName[i];
  path[n] = 0;
  Copy(out, path, MAX_PATH);
}

BOOL RegisterPrinterIniFile(const MCB *mcb, const CDEVMODE *record, const WCHAR *fileName) {
  if (!mcb || !record || !fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const size_t at = static_cast<size_t>(mcb->iOffsetSS) + offsetof(CDEVMODE_SS, hPrinter);
  if (at + sizeof(LONG) > mcb->iFullSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  LONG handle = 0;
  std::memcpy(&handle, reinterpret_cast<const BYTE *>(record) + at, sizeof(handle));
  WCHAR path[MAX_PATH];
  PrinterIniFilePath(fileName, path);
  return RegisterPrinterDataFile(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(handle)), path, 0);
}

BYTE *GetDataFromRegistry(HANDLE printer, const WCHAR *valueName, DWORD *size) {
  if (size) *size = 0;
  if (!valueName) return nullptr;
  std::vector<BYTE> bytes;
  if (ReadValue(printer, valueName, &bytes) != ERROR_SUCCESS || bytes.empty()) return nullptr;
  BYTE *block = static_cast<BYTE *>(static_cast<void *>(GlobalAlloc(GPTR, bytes.size())));
  if (!block) return nullptr;
  std::memcpy(block, bytes.data(), bytes.size());
  if (size) *size = static_cast<DWORD>(bytes.size());
  return block;
}

LONG MySetDataToRegistry(HANDLE printer, const WCHAR *valueName, DWORD type, const void *data,
                         DWORD size) {
  if (!valueName || (!data && size)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return PRINTERDATA_FAILED;
  }
  std::vector<BYTE> stored;
  const DWORD err = ReadValue(printer, valueName, &stored);
  const bool readable = err == ERROR_SUCCESS || IsMissing(err);
  if (readable && stored.size() == size && (size == 0 || std::memcmp(stored.data(), data, size) == 0)) {
    SetLastError(ERROR_SUCCESS);
    return PRINTERDATA_UNCHANGED;
  }
  const DWORD w = WriteValue(printer, valueName, type, data, size);
  if (w != ERROR_SUCCESS) {
    SetLastError(w);
    return PRINTERDATA_FAILED;
  }
  return PRINTERDATA_WRITTEN;
}

LONG SetDataToRegistry(HANDLE printer, const WCHAR *valueName, const void *data, DWORD size) {
  return MySetDataToRegistry(printer, valueName, REG_BINARY, data, size);
}

LONG SetStringToRegistry(HANDLE printer, const WCHAR *valueName, const WCHAR *text) {
  if (!text) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return PRINTERDATA_FAILED;
  }
  return MySetDataToRegistry(printer, valueName, REG_SZ, text,
                             static_cast<DWORD>((Length(text) + 1) * sizeof(WCHAR)));
}
