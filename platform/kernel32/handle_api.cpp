// CloseHandle: the one close for every kernel object in the handle table.
#include <windows.h>

#include "core/handles.h"

BOOL WINAPI CloseHandle(HANDLE handle) {
  // The current-process and current-thread pseudo-handles close without effect.
  auto v = reinterpret_cast<intptr_t>(handle);
  if (v == -1 || v == -2) return TRUE;
  auto obj = plat::handle_get(handle);
  if (!obj || obj->kind() == plat::ObjectKind::Module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!obj->on_close()) return FALSE;  // the object set the error
  plat::handle_remove(handle);
  return TRUE;
}
