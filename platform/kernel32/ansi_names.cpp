// Conversions of file names between the A and W functions, and the answer convention of the
// functions that return a folder name.
#include "kernel32/ansi_names.h"

#include <cstring>
#include <vector>

namespace plat {

bool acp_name_to_wide(LPCSTR s, std::u16string &out) {
  out.clear();
  if (!s) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!*s) return true;
  int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
  if (n <= 0) return false;
  std::vector<WCHAR> buf(size_t(n) + 1, 0);
  n = MultiByteToWideChar(CP_ACP, 0, s, -1, buf.data(), n);
  if (n <= 0) return false;
  out.assign(buf.data());
  return true;
}

std::string wide_name_to_acp(const std::u16string &s) {
  if (s.empty()) return std::string();
  int n = WideCharToMultiByte(CP_ACP, 0, s.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::vector<char> buf(size_t(n) + 1, 0);
  n = WideCharToMultiByte(CP_ACP, 0, s.c_str(), -1, buf.data(), n, nullptr, nullptr);
  if (n <= 0) return std::string();
  return std::string(buf.data());
}

DWORD copy_path_answer(const std::u16string &s, LPWSTR buf, DWORD size) {
  if (!buf) size = 0;
  if (size > s.size()) {
    std::memcpy(buf, s.data(), s.size() * sizeof(WCHAR));
    buf[s.size()] = 0;
    return DWORD(s.size());
  }
  return DWORD(s.size() + 1);
}

DWORD copy_path_answer_acp(const std::u16string &s, LPSTR buf, DWORD size) {
  std::string a = wide_name_to_acp(s);
  if (!buf) size = 0;
  if (size > a.size()) {
    std::memcpy(buf, a.data(), a.size());
    buf[a.size()] = 0;
    return DWORD(a.size());
  }
  return DWORD(a.size() + 1);
}

}  // namespace plat
