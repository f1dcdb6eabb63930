// The machine's Windows and system folders, the current folder and full path names.
#include <windows.h>
#include <unistd.h>

#include <vector>

#include "core/paths.h"
#include "core/text.h"
#include "kernel32/ansi_names.h"

namespace {

const char16_t kWindowsDir[] = u"C:\\WINDOWS";
const char16_t kSystemDir[] = u"C:\\WINDOWS\\system32";

std::u16string current_directory() {
  std::vector<char> buf(4096);
  std::string cwd = ::getcwd(buf.data(), buf.size()) ? buf.data() : "/";
  return plat::to_windows(cwd);
}

}  // namespace

UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  try {
    return plat::copy_path_answer(kSystemDir, lpBuffer, uSize);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
  try {
    return plat::copy_path_answer_acp(kSystemDir, lpBuffer, uSize);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  try {
    return plat::copy_path_answer(kWindowsDir, lpBuffer, uSize);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
  try {
    return plat::copy_path_answer_acp(kWindowsDir, lpBuffer, uSize);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
  try {
    return plat::copy_path_answer(current_directory(), lpBuffer, nBufferLength);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR *lpFilePart) {
  try {
    if (lpFilePart) *lpFilePart = nullptr;
    if (!lpFileName || !*lpFileName) {
      SetLastError(ERROR_INVALID_NAME);
      return 0;
    }
    std::u16string in(lpFileName);
    for (auto &c : in)
      if (c == u'/') c = u'\\';

    // Split into the root ("C:\" or "\\server\share\") and the part below it.
    std::u16string root, rest;
    if (in.size() >= 2 && in[0] == u'\\' && in[1] == u'\\') {
      size_t server_end = in.find(u'\\', 2);
      size_t share_end = server_end == std::u16string::npos ? server_end : in.find(u'\\', server_end + 1);
      root = share_end == std::u16string::npos ? in + u"\\" : in.substr(0, share_end + 1);
      rest = share_end == std::u16string::npos ? std::u16string() : in.substr(share_end + 1);
    } else {
      std::u16string cwd = current_directory();
      if (in.size() >= 2 && in[1] == u':') {
        char16_t drive = plat::fold_upper(in[0]);
        root = std::u16string(1, drive) + u":\\";
        if (in.size() >= 3 && in[2] == u'\\') rest = in.substr(3);
        else if (plat::fold_upper(cwd[0]) == drive) rest = cwd.substr(3) + u"\\" + in.substr(2);
        else rest = in.substr(2);  // another drive's current folder is its root here
      } else if (in[0] == u'\\') {
        root = cwd.substr(0, 3);
        rest = in.substr(1);
      } else {
        root = cwd.substr(0, 3);
        rest = cwd.substr(3) + u"\\" + in;
      }
    }
    bool trailing = !in.empty() && in.back() == u'\\';

    std::vector<std::u16string> parts;
    std::u16string cur;
    auto flush = [&](bool last) {
      if (cur == u"..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!cur.empty() && cur != u".") {
        // The final component loses trailing dots and spaces, as the system trims them.
        if (last)
          while (!cur.empty() && (cur.back() == u'.' || cur.back() == u' ')) cur.pop_back();
        if (!cur.empty()) parts.push_back(cur);
      }
      cur.clear();
    };
    for (char16_t c : rest) {
      if (c == u'\\') flush(false);
      else cur += c;
    }
    flush(true);

    std::u16string out = root;
    for (size_t i = 0; i < parts.size(); ++i) {
      if (i) out += u'\\';
      out += parts[i];
    }
    if (trailing && !parts.empty()) out += u'\\';

    DWORD r = plat::copy_path_answer(out, lpBuffer, nBufferLength);
    if (r == out.size() && lpFilePart) {
      size_t k = out.find_last_of(u'\\');
      *lpFilePart = (k + 1 < out.size()) ? lpBuffer + k + 1 : nullptr;
    }
    return r;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}
