// GetUserNameW/A: the POSIX user's name, or the machine's configured one (tests set it).
#include <windows.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "core/state.h"
#include "core/text.h"

namespace {

std::string user_name() {
  std::string u = plat::machine().user_name;
  if (!u.empty()) return u;
  if (passwd *pw = getpwuid(getuid())) return pw->pw_name;
  const char *e = std::getenv("USER");
  return e ? e : "";
}

}  // namespace

BOOL WINAPI GetUserNameW(LPWSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string name = plat::from_utf8(user_name());
  if (name.empty()) {
    SetLastError(ERROR_NO_SUCH_USER);
    return FALSE;
  }
  DWORD needed = DWORD(name.size() + 1);  // in characters, terminator included
  if (!buffer || *size < needed) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), needed * sizeof(WCHAR));
  *size = needed;
  return TRUE;
}

BOOL WINAPI GetUserNameA(LPSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string name = user_name();  // user names here are ASCII
  if (name.empty()) {
    SetLastError(ERROR_NO_SUCH_USER);
    return FALSE;
  }
  DWORD needed = DWORD(name.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), needed);
  *size = needed;
  return TRUE;
}
