// Capture files and the records that work on files: the name set for the next capture,
// captures into that named file or into a temporary file that is kept for replays, replays
// and file copies to the printer, and file and capture sizes inserted as data. Every name
// from the stream is confined to its folder before anything is opened or created.
#include <cstring>

#include "shim.h"

namespace {

constexpr DWORD kCopyChunk = 4096;
// Where the printer-sticky settings keep the overlay folder (a 260-unit text at byte 12 of
// the stored record), and the folder when the printer has none stored.
constexpr DWORD kStickyFolderOffset = 12;
constexpr DWORD kStickyFolderUnits = 260;
const WCHAR kDefaultOverlayFolder[] = u"C:\\PAGEOVER";
const WCHAR kTempPrefix[] = u"Q4K";

bool IsSeparator(WCHAR c) { return c == u'\\' || c == u'/'; }

// The temporary folder, with a larger buffer when the path needs one; "." when none can be
// had. The caller frees the result with HeapFree on the job's heap.
WCHAR *TempFolder(DRVSPLJOB *job) {
  DWORD units = MAX_PATH;
  for (int attempt = 0; attempt < 4; ++attempt) {
    auto *buffer = static_cast<WCHAR *>(HeapAlloc(job->hHeap, HEAP_ZERO_MEMORY, (units + 1) * sizeof(WCHAR)));
    if (!buffer) break;
    const DWORD got = GetTempPathW(units, buffer);
    if (got != 0 && got < units) return buffer;
    HeapFree(job->hHeap, 0, buffer);
    if (got == 0) break;
    units = got + 1;
  }
  auto *dot = static_cast<WCHAR *>(HeapAlloc(job->hHeap, 0, 3 * sizeof(WCHAR)));
  if (dot) {
    dot[0] = u'.';
    dot[1] = u'\\';
    dot[2] = 0;
  }
  return dot;
}

HANDLE OpenForReading(DRVSPLJOB *job, const WCHAR *name) {
  WCHAR path[MAX_PATH];
  if (!SplConfineJobName(job, name, path, MAX_PATH)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Sends a file from its start, in pieces of 4096 bytes: to the printer, or as data (into the
// capture while capturing). Stops at the end, after a short read, or when a write fails.
void SendFile(DRVSPLJOB *job, HANDLE file, bool asData) {
  if (file == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    SplShowLastError();
    return;
  }
  if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) {
    SplShowLastError();
    return;
  }
  auto *chunk = static_cast<BYTE *>(HeapAlloc(job->hHeap, 0, kCopyChunk));
  if (!chunk) {
    job->bOk = FALSE;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return;
  }
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk, kCopyChunk, &got, nullptr)) {
      SplShowLastError();
      break;
    }
    if (got == 0) break;
    if (asData) {
      SplWriteData(job, chunk, got);
    } else if (!SplSendToPrinter(job, chunk, got)) {
      job->bOk = FALSE;
    }
    if (!job->bOk || got < kCopyChunk) break;
  }
  HeapFree(job->hHeap, 0, chunk);
}

// The kept capture n names (1 to the count, -1 the last); 0 when there is none.
DWORD CaptureIndex(const DRVSPLJOB *job, LONG n) {
  if (job->cCaptures == 0) return 0;
  if (n == -1) return job->cCaptures;
  if (n >= 1 && static_cast<DWORD>(n) <= job->cCaptures) return static_cast<DWORD>(n);
  return 0;
}

void CloseCapture(HANDLE h) {
  if (h != INVALID_HANDLE_VALUE && h) CloseHandle(h);  // a temporary file is deleted on close
}

void RemoveCapture(DRVSPLJOB *job, DWORD index) {
  CloseCapture(job->phCaptures[index - 1]);
  for (DWORD i = index; i < job->cCaptures; ++i) job->phCaptures[i - 1] = job->phCaptures[i];
  --job->cCaptures;
}

bool KeepCapture(DRVSPLJOB *job, HANDLE h) {
  if (job->cCaptures == job->cCaptureCapacity) {
    const DWORD capacity = job->cCaptureCapacity + CAPTURE_GROWTH;
    void *grown = job->phCaptures
                      ? HeapReAlloc(job->hHeap, 0, job->phCaptures, capacity * sizeof(HANDLE))
                      : HeapAlloc(job->hHeap, 0, capacity * sizeof(HANDLE));
    if (!grown) return false;
    job->phCaptures = static_cast<HANDLE *>(grown);
    job->cCaptureCapacity = capacity;
  }
  job->phCaptures[job->cCaptures++] = h;
  return true;
}

HANDLE CreateTemporaryCapture(DRVSPLJOB *job) {
  WCHAR *folder = TempFolder(job);
  if (!folder) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  WCHAR name[MAX_PATH + 1] = {};
  HANDLE h = INVALID_HANDLE_VALUE;
  if (GetTempFileNameW(folder, kTempPrefix, 0, name)) {
    h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                    FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      // GetTempFileNameW made the file; without a handle nobody would delete it.
      const DWORD err = GetLastError();
      DeleteFileW(name);
      SetLastError(err);
    }
  }
  const DWORD err = GetLastError();
  HeapFree(job->hHeap, 0, folder);
  SetLastError(err);
  return h;
}

bool IsRefusedChar(WCHAR c) {
  return c < 0x20 || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|';
}

}  // namespace

bool SplConfineName(const WCHAR *name, const WCHAR *overlayFolder, WCHAR *out, DWORD outUnits) {
  if (!name || !name[0] || !out || outUnits == 0) return false;
  DWORD n = 0;
  while (name[n]) ++n;
  // A rooted name (a drive "C:\", a share "\\server\share\", the current drive's root "\")
  // must lie inside the overlay folder; a relative one belongs to the temporary folder that
  // holds the shim's own captures.
  DWORD start = 0;
  const bool drive = n >= 2 && name[1] == u':';
  const bool relative = !drive && !IsSeparator(name[0]);
  if (!relative) {
    if (n >= 3 && IsSeparator(name[0]) && IsSeparator(name[1]) && (name[2] == u'?' || name[2] == u'.'))
      return false;  // "\\?\" and "\\.\" reach devices and raw namespaces, never a file of a folder
    if (drive && (n < 3 || !IsSeparator(name[2]))) return false;  // "C:name": relative to a drive
    if (!overlayFolder || !overlayFolder[0]) return false;
    DWORD f = 0;
    while (overlayFolder[f]) ++f;
    while (f > 0 && IsSeparator(overlayFolder[f - 1])) --f;
    if (f == 0 || n <= f + 1 || !IsSeparator(name[f])) return false;
    for (DWORD i = 0; i < f; ++i) {
      WCHAR a = name[i], b = overlayFolder[i];
      if (IsSeparator(a) && IsSeparator(b)) continue;
      if (a >= u'a' && a <= u'z') a = static_cast<WCHAR>(a - 32);
      if (b >= u'a' && b <= u'z') b = static_cast<WCHAR>(b - 32);
      if (a != b) return false;
    }
    start = f + 1;
  }
  // Each part after the folder: not empty, not "." or "..", no stream or drive colon, no
  // wildcard or control character.
  DWORD partStart = start;
  for (DWORD i = start; i <= n; ++i) {
    if (i < n && !IsSeparator(name[i])) {
      if (name[i] == u':' || IsRefusedChar(name[i])) return false;
      continue;
    }
    const DWORD len = i - partStart;
    if (len == 0) return false;
    if (len == 1 && name[partStart] == u'.') return false;
    if (len == 2 && name[partStart] == u'.' && name[partStart + 1] == u'.') return false;
    partStart = i + 1;
  }
  DWORD prefix = 0;
  WCHAR folder[MAX_PATH + 1] = {};
  if (relative) {
    prefix = GetTempPathW(MAX_PATH, folder);
    if (prefix == 0 || prefix >= MAX_PATH) return false;
    if (!IsSeparator(folder[prefix - 1])) folder[prefix++] = u'\\';
  }
  if (prefix + n + 1 > outUnits) return false;
  for (DWORD i = 0; i < prefix; ++i) out[i] = folder[i];
  for (DWORD i = 0; i <= n; ++i) out[prefix + i] = name[i];
  return true;
}

void SplOverlayFolder(const DRVSPLJOB *job, WCHAR *folder, DWORD units) {
  if (!folder || units == 0) return;
  folder[0] = 0;
  // The printer-sticky settings are stored in chunks; the first holds the overlay folder.
  BYTE chunk[kStickyFolderOffset + kStickyFolderUnits * sizeof(WCHAR)];
  DWORD needed = 0, type = 0;
  const DWORD err = job && job->hPrinter ? GetPrinterDataW(job->hPrinter, const_cast<LPWSTR>(u"PrinterData"), &type,
                                                           chunk, sizeof chunk, &needed)
                                         : ERROR_INVALID_HANDLE;
  const WCHAR *from = kDefaultOverlayFolder;
  WCHAR stored[kStickyFolderUnits];
  if ((err == ERROR_SUCCESS || err == ERROR_MORE_DATA) && needed >= sizeof chunk) {
    // ERROR_MORE_DATA: the chunk is longer than the part read; read it whole.
    if (err == ERROR_MORE_DATA) {
      BYTE *whole = static_cast<BYTE *>(HeapAlloc(job->hHeap, 0, needed));
      if (whole && GetPrinterDataW(job->hPrinter, const_cast<LPWSTR>(u"PrinterData"), &type, whole, needed, &needed) ==
                       ERROR_SUCCESS)
        memcpy(chunk, whole, sizeof chunk);
      else
        needed = 0;
      if (whole) HeapFree(job->hHeap, 0, whole);
    }
    if (needed >= sizeof chunk) {
      memcpy(stored, chunk + kStickyFolderOffset, sizeof stored);
      stored[kStickyFolderUnits - 1] = 0;
      if (stored[0]) from = stored;
    }
  }
  DWORD i = 0;
  for (; i + 1 < units && from[i]; ++i) folder[i] = from[i];
  folder[i] = 0;
}

WCHAR *SplPayloadName(DRVSPLJOB *job, const BYTE *payload, DWORD size, DWORD *bytesUsed) {
  DWORD units = 0;
  bool terminated = false;
  for (; 2 * units + 1 < size; ++units) {
    WCHAR c;
    memcpy(&c, payload + 2 * units, sizeof c);
    if (c == 0) {
      terminated = true;
      break;
    }
  }
  if (!terminated) return nullptr;
  auto *name = static_cast<WCHAR *>(HeapAlloc(job->hHeap, 0, (units + 1) * sizeof(WCHAR)));
  if (!name) return nullptr;
  memcpy(name, payload, units * sizeof(WCHAR));
  name[units] = 0;
  if (bytesUsed) *bytesUsed = 2 * units + 2;
  return name;
}

void SplSetFile(DRVSPLJOB *job, const BYTE *payload, LONG value) {
  job->bNameRefused = FALSE;
  if (value <= 0) {
    if (job->pszName) job->pszName[0] = 0;
    return;
  }
  // The buffer is made as large as the record says (never below one terminator) and takes
  // at most value / 2 - 1 characters and a terminator.
  DWORD bytes = static_cast<DWORD>(value);
  if (bytes < sizeof(WCHAR)) bytes = sizeof(WCHAR);
  bytes = (bytes + 1) & ~1u;
  if (bytes != job->cbName) {
    void *grown = job->pszName ? HeapReAlloc(job->hHeap, 0, job->pszName, bytes) : HeapAlloc(job->hHeap, 0, bytes);
    if (!grown) {
      // Without the name the capture would land in a temporary file nobody asked for.
      if (job->pszName) job->pszName[0] = 0;
      job->bNameRefused = TRUE;
      job->bOk = FALSE;
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return;
    }
    job->pszName = static_cast<WCHAR *>(grown);
    job->cbName = bytes;
  }
  const DWORD maxUnits = static_cast<DWORD>(value) / 2 ? static_cast<DWORD>(value) / 2 - 1 : 0;
  DWORD units = 0;
  for (; units < maxUnits; ++units) {
    WCHAR c;
    memcpy(&c, payload + 2 * units, sizeof c);
    if (!c) break;
    job->pszName[units] = c;
  }
  job->pszName[units] = 0;
  WCHAR path[MAX_PATH];
  if (units && !SplConfineJobName(job, job->pszName, path, MAX_PATH)) {
    // Refused: the next capture opens no file at all, so its data fails rather than going
    // to the printer or to a file the stream was not allowed to name.
    job->pszName[0] = 0;
    job->bNameRefused = TRUE;
  }
}

namespace {

// Closes the open capture file: a named one is done, a temporary one is kept for replays.
void FinishCaptureFile(DRVSPLJOB *job) {
  const bool named = job->pszName && job->pszName[0];
  if (named || job->bNameRefused) {
    CloseCapture(job->hCapture);
  } else if (!KeepCapture(job, job->hCapture)) {
    // The capture cannot be numbered: a later replay would send another one.
    CloseCapture(job->hCapture);
    job->bOk = FALSE;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
  job->hCapture = INVALID_HANDLE_VALUE;
}

}  // namespace

void SplStartCapture(DRVSPLJOB *job) {
  // A capture still open is finished first, so its file is closed or kept, never lost.
  if (job->bCapturing) FinishCaptureFile(job);
  job->hCapture = INVALID_HANDLE_VALUE;
  if (job->bNameRefused) {
    SetLastError(ERROR_ACCESS_DENIED);
  } else if (job->pszName && job->pszName[0]) {
    WCHAR path[MAX_PATH];
    if (SplConfineJobName(job, job->pszName, path, MAX_PATH))
      job->hCapture = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  } else {
    job->hCapture = CreateTemporaryCapture(job);
    if (job->hCapture == INVALID_HANDLE_VALUE) SplShowLastError();
  }
  job->bCapturing = TRUE;
}

void SplEndCapture(DRVSPLJOB *job) {
  if (job->bCapturing) FinishCaptureFile(job);
  job->bCapturing = FALSE;
  job->hCapture = INVALID_HANDLE_VALUE;
  job->bNameRefused = FALSE;
  if (job->pszName) job->pszName[0] = 0;
}

void SplDiscardCapture(DRVSPLJOB *job, LONG n) {
  if (n == -2) {
    while (job->cCaptures) RemoveCapture(job, job->cCaptures);
    return;
  }
  const DWORD index = CaptureIndex(job, n);
  if (index) RemoveCapture(job, index);
}

void SplReplayCapture(DRVSPLJOB *job, LONG n) {
  const DWORD index = CaptureIndex(job, n);
  // The replay goes to the printer: a capture still open is ended (and kept) first, after
  // the one to replay has been chosen.
  if (job->bCapturing) SplEndCapture(job);
  if (!index) return;
  SendFile(job, job->phCaptures[index - 1], false);
}

void SplCopyFile(DRVSPLJOB *job, const BYTE *payload, DWORD size, bool toCapture) {
  WCHAR *name = SplPayloadName(job, payload, size, nullptr);
  if (!name) return;
  HANDLE file = OpenForReading(job, name);
  HeapFree(job->hHeap, 0, name);
  if (file == INVALID_HANDLE_VALUE) return;  // a missing file sends nothing
  SendFile(job, file, toCapture);
  CloseHandle(file);
}

namespace {

// Decimal text of a signed 64-bit number; the number of characters.
DWORD FormatDecimal(long long v, char *out) {
  char digits[24];
  DWORD n = 0;
  const bool negative = v < 0;
  unsigned long long u = negative ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  DWORD len = 0;
  if (negative) out[len++] = '-';
  while (n) out[len++] = digits[--n];
  return len;
}

bool SizeOf(HANDLE file, unsigned long long *size) {
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
  *size = static_cast<unsigned long long>(high) << 32 | low;
  return true;
}

}  // namespace

void SplFileSize(DRVSPLJOB *job, LONG op, const BYTE *payload, DWORD size) {
  LONG plus = 0;
  DWORD nameBytes = size;
  if (op == SPLOP_FILESIZEPLUS) {
    // The name, its terminator and the number: the name ends before the last 4 bytes.
    if (size < sizeof(WCHAR) + SPLRECORD_FILESIZEPLUS_NUMBER_SIZE) return;
    nameBytes = size - SPLRECORD_FILESIZEPLUS_NUMBER_SIZE;
    memcpy(&plus, payload + nameBytes, sizeof plus);
  }
  WCHAR *name = SplPayloadName(job, payload, nameBytes, nullptr);
  if (!name) return;
  HANDLE file = OpenForReading(job, name);
  HeapFree(job->hHeap, 0, name);
  if (file == INVALID_HANDLE_VALUE) return;  // a file that cannot be opened writes nothing
  unsigned long long bytes = 0;
  const bool known = SizeOf(file, &bytes);
  CloseHandle(file);
  if (!known) return;
  if (op == SPLOP_FILESIZEBINARY) {
    const DWORD v = bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(bytes);
    const BYTE raw[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                         static_cast<BYTE>(v >> 24)};
    SplWriteData(job, raw, sizeof raw);
    return;
  }
  char text[24];
  const DWORD len = FormatDecimal(static_cast<long long>(bytes) + plus, text);
  SplWriteData(job, text, len);
}

void SplCaptureSize(DRVSPLJOB *job, LONG n) {
  const DWORD index = CaptureIndex(job, n);
  if (!index) return;
  unsigned long long bytes = 0;
  HANDLE h = job->phCaptures[index - 1];
  if (h == INVALID_HANDLE_VALUE || !SizeOf(h, &bytes)) return;
  char text[24];
  const DWORD len = FormatDecimal(static_cast<long long>(bytes), text);
  SplWriteData(job, text, len);
}

void SplCloseCaptures(DRVSPLJOB *job) {
  if (job->bCapturing) SplEndCapture(job);
  SplDiscardCapture(job, -2);
}
