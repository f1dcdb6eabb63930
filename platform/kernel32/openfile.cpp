// OpenFile and _lclose: the older file interface with its OFSTRUCT record. Its share modes
// go through the same cross-process locks as CreateFileW, so OF_SHARE_EXCLUSIVE really fails
// while any other handle, here or in another process, holds the file.
#include <windows.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "core/paths.h"
#include "kernel32/ansi_names.h"

namespace {

DWORD share_of(UINT style) {
  switch (style & 0x70) {
    case OF_SHARE_EXCLUSIVE: return 0;
    case OF_SHARE_DENY_WRITE: return FILE_SHARE_READ;
    case OF_SHARE_DENY_READ: return FILE_SHARE_WRITE;
    default: return FILE_SHARE_READ | FILE_SHARE_WRITE;  // compatibility mode and deny-none
  }
}

DWORD access_of(UINT style) {
  switch (style & 3) {
    case OF_WRITE: return GENERIC_WRITE;
    case OF_READWRITE: return GENERIC_READ | GENERIC_WRITE;
    default: return GENERIC_READ;
  }
}

bool exists(const std::u16string &win) {
  std::string p;
  struct stat st;
  return plat::to_posix(win, p, nullptr) && ::stat(p.c_str(), &st) == 0;
}

// A bare file name is looked for in the current folder, the system folder and the Windows
// folder, in that order; any other name is made a full path.
std::u16string resolve(const std::u16string &name, bool search) {
  if (search && name.find_first_of(u"\\/:") == std::u16string::npos) {
    for (const char16_t *dir : {u"", u"C:\\WINDOWS\\system32\\", u"C:\\WINDOWS\\"}) {
      std::u16string candidate = std::u16string(dir) + name;
      if (exists(candidate)) {
        if (!*dir) break;
        return candidate;
      }
    }
  }
  WCHAR full[MAX_PATH * 2];
  DWORD n = GetFullPathNameW(name.c_str(), MAX_PATH * 2, full, nullptr);
  return n && n < MAX_PATH * 2 ? std::u16string(full, n) : name;
}

HFILE fail(LPOFSTRUCT ofs, DWORD err) {
  if (ofs) ofs->nErrCode = WORD(err);
  SetLastError(err);
  return HFILE_ERROR;
}

}  // namespace

HFILE WINAPI OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, UINT uStyle) {
  try {
    if (!lpReOpenBuff) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return HFILE_ERROR;
    }
    LPOFSTRUCT ofs = lpReOpenBuff;
    std::string a_name = (uStyle & OF_REOPEN)
                             ? std::string(ofs->szPathName, strnlen(ofs->szPathName, OFS_MAXPATHNAME))
                             : std::string(lpFileName ? lpFileName : "");
    ofs->cBytes = BYTE(sizeof(OFSTRUCT));
    ofs->fFixedDisk = 1;
    ofs->nErrCode = 0;
    if (a_name.empty()) return fail(ofs, ERROR_FILE_NOT_FOUND);
    std::u16string name;
    if (!plat::acp_name_to_wide(a_name.c_str(), name)) return fail(ofs, GetLastError());

    std::u16string full = resolve(name, !(uStyle & (OF_CREATE | OF_PARSE)));
    std::string a_full = plat::wide_name_to_acp(full);
    size_t n = std::min(a_full.size(), size_t(OFS_MAXPATHNAME - 1));
    std::memcpy(ofs->szPathName, a_full.data(), n);
    ofs->szPathName[n] = 0;

    if (uStyle & OF_PARSE) return 0;
    if (uStyle & OF_DELETE) {
      if (!DeleteFileW(full.c_str())) return fail(ofs, GetLastError());
      return 1;
    }
    DWORD disposition = (uStyle & OF_CREATE) ? CREATE_ALWAYS : OPEN_EXISTING;
    HANDLE h = CreateFileW(full.c_str(), access_of(uStyle), share_of(uStyle), nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail(ofs, GetLastError());
    HFILE hf = static_cast<HFILE>(reinterpret_cast<intptr_t>(h));  // handles stay below 2^31
    if (uStyle & OF_EXIST) CloseHandle(h);  // only the test of existence was asked for
    SetLastError(ERROR_SUCCESS);
    return hf;
  } catch (...) {
    return fail(lpReOpenBuff, ERROR_NOT_ENOUGH_MEMORY);
  }
}

HFILE WINAPI _lclose(HFILE hFile) {
  HANDLE h = reinterpret_cast<HANDLE>(static_cast<intptr_t>(hFile));
  return CloseHandle(h) ? 0 : HFILE_ERROR;
}
