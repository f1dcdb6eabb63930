// Shared by the two test printer-driver modules: the call log every entry point appends one
// line to, the switches a test sets to steer the drivers, and the DEVMODE they agree on.
//
// Environment (read at every call, so each test sets its own):
//   PRINTDRV_LOG      POSIX path of the log file; one line per call, appended.
//   PRINTDRV_CONTROL  comma-separated switches: "name" or "name=value".
//     cancel=EVENT        the document event EVENT (CREATEDCPRE, STARTDOC, ...) answers -1
//     output=PATH         STARTDOC replaces the output name with PATH (a buffer the DLL owns)
//     escape_in=EVENT     inside EVENT the interface DLL sends escape 15007 on the DC
//     dm_copies=N         CREATEDCPRE hands GDI a DEVMODE of its own with dmCopies N
//     selfload            CREATEDCPRE loads the interface DLL once more, DELETEDC frees it
//     bands=N             the graphics driver marks its surface for banding with N bands
//     old_version         DrvEnableDriver answers driver version 0x10000
//     no_startpage        DrvStartPage is left out of the DRVFN list
//     check_file=PATH     ENDDOCPOST logs the size of the POSIX file PATH
#pragma once

#include <windows.h>
#include <winddi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#define TESTDRV_EXPORT extern "C" __attribute__((visibility("default")))

namespace testdrv {

// Private part of the test DEVMODE: a marker and a counter the tests can read back.
struct PrivateDevmode {
  char marker[8];  // "TPRNPRIV"
  DWORD value;
  DWORD reserved;
};
constexpr WORD kDriverExtra = sizeof(PrivateDevmode);

inline std::mutex &log_mutex() {
  static std::mutex m;
  return m;
}

inline void log_line(const std::string &line) {
  const char *path = std::getenv("PRINTDRV_LOG");
  if (!path || !*path) return;
  std::lock_guard<std::mutex> g(log_mutex());
  if (FILE *f = std::fopen(path, "a")) {
    std::fputs(line.c_str(), f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

// The value of switch `name` ("" when given without a value); false when absent.
inline bool control(const char *name, std::string *value = nullptr) {
  const char *c = std::getenv("PRINTDRV_CONTROL");
  if (!c) return false;
  std::string all = c, want = name;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(',', start);
    if (end == std::string::npos) end = all.size();
    std::string item = all.substr(start, end - start);
    size_t eq = item.find('=');
    std::string key = item.substr(0, eq);
    if (key == want) {
      if (value) *value = eq == std::string::npos ? "" : item.substr(eq + 1);
      return true;
    }
    start = end + 1;
  }
  return false;
}

inline std::string narrow(const char16_t *s) {
  std::string r;
  for (; s && *s; ++s) r += *s < 0x80 ? static_cast<char>(*s) : '?';
  return r;
}

inline std::u16string widen(const std::string &s) { return std::u16string(s.begin(), s.end()); }

// DrvQueryDriverInfo as every test graphics driver answers it: a user-mode driver (1).
inline BOOL query_driver_info(DWORD mode, PVOID buffer, DWORD cb, PDWORD needed) {
  if (mode != DRVQUERY_USERMODE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (needed) *needed = sizeof(DWORD);
  if (!buffer || cb < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *static_cast<DWORD *>(buffer) = 1;
  return TRUE;
}

// The default DEVMODE of the test printer: public part plus the private part.
inline void fill_default_devmode(DEVMODEW *dm, const char16_t *device) {
  std::memset(dm, 0, sizeof(DEVMODEW) + kDriverExtra);
  for (int i = 0; device && device[i] && i < CCHDEVICENAME - 1; ++i) dm->dmDeviceName[i] = device[i];
  dm->dmSpecVersion = DM_SPECVERSION;
  dm->dmDriverVersion = 0x0100;
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = kDriverExtra;
  dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
  dm->dmOrientation = DMORIENT_PORTRAIT;
  dm->dmPaperSize = DMPAPER_LETTER;
  dm->dmCopies = 1;
  auto *priv = reinterpret_cast<PrivateDevmode *>(reinterpret_cast<BYTE *>(dm) + sizeof(DEVMODEW));
  std::memcpy(priv->marker, "TPRNPRIV", 8);
}

}  // namespace testdrv
