// Module entry of the graphics driver and its globals: the instance handle and the driver's
// own folder, taken at process attach; the loaders that bring the package's modules in only
// from that folder; the string copy and the dependency evaluator of this side.
#include <windows.h>
#include <winddi.h>

#include "driver.h"
#include "evaluator.h"
#include "upm_render.h"

HINSTANCE ghDriverDLL = nullptr;
WCHAR gawcDriverDirectory[MAX_PATH] = {};
ULONG gulEngineVersion = 0;

namespace render {

namespace {

size_t Length(const WCHAR *s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

}  // namespace

void AttachDriverModule(HINSTANCE instance) {
  ghDriverDLL = instance;
  WCHAR path[MAX_PATH] = {};
  const DWORD got = GetModuleFileNameW(instance, path, MAX_PATH);
  size_t cut = 0;
  if (got > 0 && got < MAX_PATH)
    for (size_t i = 0; i < got; ++i)
      if (path[i] == u'\\' || path[i] == u'/') cut = i + 1;
  // Everything after the last backslash goes; a name without a folder leaves no folder.
  for (size_t i = 0; i < MAX_PATH; ++i) gawcDriverDirectory[i] = i < cut ? path[i] : 0;
  // The model library's loader and its own-module field follow the same module.
  ModelSetDriverModule(instance);
  ModelSetDependencyEvaluator(EvaluateDependencies);
}

HANDLE LibLoadModule(const WCHAR *fileName) {
  if (!fileName || !fileName[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const size_t folder = Length(gawcDriverDirectory);
  const size_t name = Length(fileName);
  if (folder == 0) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (folder + name >= MAX_PATH - 1) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  // A name that itself names a folder would leave the driver's folder.
  for (size_t i = 0; i < name; ++i)
    if (fileName[i] == u'\\' || fileName[i] == u'/' || fileName[i] == u':') {
      SetLastError(ERROR_INVALID_NAME);
      return nullptr;
    }
  WCHAR path[MAX_PATH] = {};
  for (size_t i = 0; i < folder; ++i) path[i] = gawcDriverDirectory[i];
  for (size_t i = 0; i <= name; ++i) path[folder + i] = fileName[i];
  return EngLoadModule(path);
}

void CopyStringW(WCHAR *destination, const WCHAR *source, size_t capacity) {
  if (!destination || capacity == 0) return;
  size_t i = 0;
  if (source)
    for (; i + 1 < capacity && source[i]; ++i) destination[i] = source[i];
  for (; i < capacity; ++i) destination[i] = 0;
}

LONG EvaluateDependencies(MCB *mcb, const DEPENDENCY *program, CDEVMODE *first,
                          CDEVMODE *second, LONG argument) {
  auto slot = TableSlot<PFN_EVALUATEDEPENDENCIES>(PclTable(mcb), SLOT_EVALUATEDEPENDENCIES);
  if (slot && slot != EvaluateDependencies) return slot(mcb, program, first, second, argument);
  return MdlEvaluateDependencies(mcb, program, first, second, argument);
}

}  // namespace render

extern "C" BOOL WINAPI DllEntryPoint(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) render::AttachDriverModule(instance);
  // The user papers this side loaded go with the module.
  if (reason == DLL_PROCESS_DETACH) render::UPMhandler::Free();
  return TRUE;
}
