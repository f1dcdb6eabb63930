// Modules a driver maps as data (EngLoadModule / EngFreeModule) and the resources it reads
// from them or from any loaded module (EngFindResource). Module files go through the loader's
// data-file load, so their resources are found without running their code; any other readable
// file is mapped as plain data without resources, because drivers probe arbitrary files
// (overlays) this way.
#include <windows.h>
#include <winddi.h>

#include <vector>

#include "core/handles.h"
#include "engine/engine_objects.h"

namespace plat::engine {
namespace {

struct DataModule : EngineObject {
  EngineKind engine_kind() const override { return EngineKind::DataModule; }
  std::vector<BYTE> bytes;
};

std::shared_ptr<DataModule> data_module_get(HANDLE h) {
  auto o = handle_get_as<EngineObject>(h, ObjectKind::EngineObject);
  if (!o || o->engine_kind() != EngineKind::DataModule) return nullptr;
  return std::static_pointer_cast<DataModule>(o);
}

// Reads a whole file through the layer's file functions (so the path mapping applies).
bool read_whole_file(LPCWSTR path, std::vector<BYTE> &out) {
  HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  BYTE buf[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(f, buf, sizeof buf, &got, nullptr)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    out.insert(out.end(), buf, buf + got);
  }
  CloseHandle(f);
  return ok;
}

}  // namespace
}  // namespace plat::engine

using namespace plat::engine;

WINGDIAPI HANDLE APIENTRY EngLoadModule(LPWSTR pwsz) {
  if (!pwsz || !*pwsz) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (HMODULE m = LoadLibraryExW(pwsz, nullptr, LOAD_LIBRARY_AS_DATAFILE)) return static_cast<HANDLE>(m);
  DWORD load_error = GetLastError();
  auto dm = std::make_shared<DataModule>();
  if (!read_whole_file(pwsz, dm->bytes)) {
    SetLastError(load_error ? load_error : ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return plat::handle_insert(dm);
}

WINGDIAPI VOID APIENTRY EngFreeModule(HANDLE h) {
  if (!h) return;
  if (data_module_get(h)) {
    plat::handle_remove(h);
    return;
  }
  FreeLibrary(static_cast<HMODULE>(h));
}

WINGDIAPI PVOID APIENTRY EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize) {
  if (pulSize) *pulSize = 0;
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (data_module_get(h)) {
    // A plain data file carries no resource table.
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  HMODULE m = static_cast<HMODULE>(h);
  HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(iName), MAKEINTRESOURCEW(iType));
  if (!r) return nullptr;
  HGLOBAL g = LoadResource(m, r);
  if (!g) return nullptr;
  PVOID p = LockResource(g);
  if (!p) return nullptr;
  if (pulSize) *pulSize = SizeofResource(m, r);
  return p;
}
