// Loading a printer's graphics driver: the user-mode query, DrvEnableDriver once per load of
// the module, the DRVFN list kept by standard index, and DrvDisableDriver at the last release.
#include <windows.h>
#include <winddi.h>

#include <map>
#include <mutex>

#include "gdi32/printer_dc.h"

namespace plat::gdi {
namespace {

std::mutex g_mu;
std::map<HMODULE, std::shared_ptr<GraphicsDriver>> g_drivers;

// A driver list longer than this is not a list a driver builds.
constexpr ULONG kMaxDriverFunctions = 4096;

}  // namespace

std::shared_ptr<GraphicsDriver> graphics_driver_acquire(const std::u16string &path) {
  HMODULE m = LoadLibraryW(path.c_str());
  if (!m) return nullptr;
  std::lock_guard<std::mutex> g(g_mu);
  auto it = g_drivers.find(m);
  if (it != g_drivers.end()) {
    ++it->second->users;
    return it->second;
  }
  auto fail = [&](DWORD err) -> std::shared_ptr<GraphicsDriver> {
    FreeLibrary(m);
    SetLastError(err);
    return nullptr;
  };

  // Only a driver that says it runs in user mode is hosted here.
  auto query = fn_cast<PFN_DrvQueryDriverInfo>(GetProcAddress(m, "DrvQueryDriverInfo"));
  if (!query) return fail(ERROR_BAD_DRIVER_LEVEL);
  DWORD usermode = 0, needed = 0;
  SetLastError(0);
  if (!query(DRVQUERY_USERMODE, &usermode, sizeof usermode, &needed) || usermode != 1)
    return fail(ERROR_BAD_DRIVER_LEVEL);

  auto enable = fn_cast<PFN_DrvEnableDriver>(GetProcAddress(m, "DrvEnableDriver"));
  if (!enable) return fail(ERROR_PROC_NOT_FOUND);
  DRVENABLEDATA ded{};
  SetLastError(0);
  if (!enable(DDI_DRIVER_VERSION_NT4, sizeof ded, &ded)) {
    DWORD err = GetLastError();
    return fail(err ? err : ERROR_BAD_DRIVER_LEVEL);
  }
  auto disable = fn_cast<PFN_DrvDisableDriver>(GetProcAddress(m, "DrvDisableDriver"));
  if (ded.iDriverVersion < DDI_DRIVER_VERSION_NT4 || (ded.c && !ded.pdrvfn) || ded.c > kMaxDriverFunctions) {
    // Enabled but unusable: the driver is disabled again before it is let go.
    if (disable) disable();
    return fail(ERROR_BAD_DRIVER_LEVEL);
  }
  auto drv = std::make_shared<GraphicsDriver>();
  drv->module = m;
  drv->driver_version = ded.iDriverVersion;
  for (ULONG i = 0; i < ded.c; ++i)
    if (ded.pdrvfn[i].iFunc < INDEX_LAST) drv->fns[ded.pdrvfn[i].iFunc] = ded.pdrvfn[i].pfn;
  if (!drv->fns[INDEX_DrvEnablePDEV]) {
    if (disable) disable();
    return fail(ERROR_PROC_NOT_FOUND);
  }
  // The DRVFN entry wins; a driver that lists none is disabled through its export.
  drv->disable = drv->fns[INDEX_DrvDisableDriver] ? fn_cast<PFN_DrvDisableDriver>(
                                                        drv->fns[INDEX_DrvDisableDriver])
                                                  : disable;
  drv->users = 1;
  g_drivers[m] = drv;
  return drv;
}

void graphics_driver_release(const std::shared_ptr<GraphicsDriver> &drv) {
  if (!drv) return;
  HMODULE m = drv->module;
  {
    std::lock_guard<std::mutex> g(g_mu);
    if (--drv->users == 0) {
      g_drivers.erase(m);
      // The last DC is gone: the driver is disabled before GDI's load of it is freed.
      if (drv->disable) drv->disable();
    }
  }
  FreeLibrary(m);
}

}  // namespace plat::gdi
