// GetEnvironmentVariableW over the process's POSIX environment: the value's length without
// the terminator when it fits, else the size needed with it; 0 with ERROR_ENVVAR_NOT_FOUND
// for a variable that is not set.
#include <windows.h>

#include <cstdlib>

#include "core/text.h"

WINBASEAPI DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  if (!name || !*name) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  const char *v = std::getenv(plat::to_utf8(name).c_str());
  if (!v) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  const std::u16string value = plat::from_utf8(v);
  const DWORD need = static_cast<DWORD>(value.size());
  if (!buffer || size <= need) return need + 1;
  value.copy(buffer, need);
  buffer[need] = 0;
  return need;
}
