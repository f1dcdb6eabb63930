// Module binding of the model library: the handle of the DLL that carries it, and LibLoadImage,
// which loads the package's other modules only from that DLL's own folder (never from the
// current directory or the search path).
#include <windows.h>

#include <atomic>

#include "mcb.h"

namespace {

std::atomic<HMODULE> g_driverModule{nullptr};

size_t Length(const WCHAR *s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

}  // namespace

void ModelSetDriverModule(HMODULE module) { g_driverModule.store(module); }

HMODULE ModelDriverModule() {
  HMODULE m = g_driverModule.load();
  return m ? m : GetModuleHandleW(nullptr);
}

HMODULE LibLoadImage(const WCHAR *fileName) {
  if (!fileName || !fileName[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  WCHAR path[MAX_PATH] = {};
  const DWORD got = GetModuleFileNameW(ModelDriverModule(), path, MAX_PATH);
  if (got == 0 || got >= MAX_PATH) return nullptr;
  const size_t nameLength = Length(fileName);
  // The joined path must stay clear of the 260-unit limit with room for its terminator.
  if (static_cast<size_t>(got) + nameLength >= MAX_PATH - 1) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  size_t cut = 0;
  for (size_t i = 0; i < got; ++i)
    if (path[i] == u'\\' || path[i] == u'/') cut = i + 1;
  if (cut == 0) return nullptr;  // a module path always has a folder
  // A name that itself names a folder would leave the driver's folder.
  for (size_t i = 0; i < nameLength; ++i)
    if (fileName[i] == u'\\' || fileName[i] == u'/' || fileName[i] == u':') {
      SetLastError(ERROR_INVALID_NAME);
      return nullptr;
    }
  for (size_t i = 0; i <= nameLength; ++i) path[cut + i] = fileName[i];
  return LoadLibraryW(path);
}
