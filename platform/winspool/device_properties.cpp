// DocumentPropertiesW and DeviceCapabilitiesW: both are answered by the printer's
// configuration DLL (DrvDocumentPropertySheets with a DOCUMENTPROPERTYHEADER, and
// DrvDeviceCapabilities).
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include "core/db.h"
#include "winspool/driver_calls.h"
#include "winspool/printer_handle.h"
#include "winspool/store.h"

using namespace plat;
using namespace plat::spl;

namespace {

// The common property-sheet library's entry, when the machine has one.
typedef LONG(WINAPI *PFN_CommonPropertySheetUIW)(HWND owner, PFN_DrvDocumentPropertySheets sheets, LPARAM param,
                                                  LPDWORD result);

constexpr LONG kIdOk = 1, kIdCancel = 2;

// The host library, loaded for one request.
struct SheetHost {
  SheetHost() {
    module = LoadLibraryW(u"COMPSTUI.DLL");
    if (module)
      run = reinterpret_cast<PFN_CommonPropertySheetUIW>(
          reinterpret_cast<void *>(GetProcAddress(module, "CommonPropertySheetUIW")));
    if (!run) SetLastError(ERROR_MOD_NOT_FOUND);
  }
  ~SheetHost() {
    if (module) {
      DWORD saved = GetLastError();
      FreeLibrary(module);
      SetLastError(saved);
    }
  }
  HMODULE module = nullptr;
  PFN_CommonPropertySheetUIW run = nullptr;
};

// A handle for the call: the caller's, or one opened on the device name for its duration.
class CallHandle {
 public:
  CallHandle(HANDLE given, LPCWSTR device) {
    if (given) {
      handle_ = given;
      return;
    }
    std::u16string name = device ? device : u"";
    if (OpenPrinterW(name.data(), &handle_, nullptr)) owned_ = true;
    else handle_ = nullptr;
  }
  ~CallHandle() {
    if (owned_) {
      DWORD saved = GetLastError();
      ClosePrinter(handle_);
      SetLastError(saved);
    }
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
  bool owned_ = false;
};

}  // namespace

LONG WINAPI DocumentPropertiesW(HWND window, HANDLE printer, LPWSTR device, PDEVMODEW out, PDEVMODEW in,
                                DWORD mode) {
  CallHandle ch(printer, device);
  if (!ch.get()) return -1;
  auto h = printer_only(ch.get());
  if (!h) return -1;
  std::u16string name = h->name;
  ConfigDll dll(name);
  auto sheets = dll.proc<PFN_DrvDocumentPropertySheets>("DrvDocumentPropertySheets");
  if (!sheets) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return -1;
  }
  DOCUMENTPROPERTYHEADER dph{};
  dph.cbSize = sizeof(dph);
  dph.hPrinter = ch.get();
  dph.pszPrinterName = name.data();
  // The size of the driver's DEVMODE: the whole answer for mode 0, the output size otherwise.
  SetLastError(ERROR_SUCCESS);
  LONG size = sheets(nullptr, reinterpret_cast<LPARAM>(&dph));
  if (mode == 0 || size <= 0) {
    if (size <= 0 && GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
    return size > 0 ? size : -1;
  }
  if ((mode & DM_OUT_BUFFER) && !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if ((mode & DM_IN_BUFFER) && in && in->dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  dph.pdmIn = (mode & DM_IN_BUFFER) ? in : nullptr;
  dph.pdmOut = (mode & DM_OUT_BUFFER) ? out : nullptr;
  dph.cbOut = (mode & DM_OUT_BUFFER) ? DWORD(size) : 0;
  dph.fMode = mode;
  if (mode & DM_IN_PROMPT) {
    // The sheets run through the common property-sheet host; without it the request fails.
    SheetHost host;
    if (!host.run) return -1;
    DWORD result = 0;
    LONG r = host.run(window, sheets, reinterpret_cast<LPARAM>(&dph), &result);
    if (r < 0) {
      if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_CANCELLED);
      return -1;
    }
    return result == 0 ? kIdCancel : kIdOk;  // CPSUI_CANCEL is 0
  }
  SetLastError(ERROR_SUCCESS);
  LONG r = sheets(nullptr, reinterpret_cast<LPARAM>(&dph));
  if (r < 0 && GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
  return r;
}

BOOL WINAPI PrinterProperties(HWND owner, HANDLE printer) {
  auto h = printer_only(printer);
  if (!h) return FALSE;
  std::u16string name = h->name;
  // The user may change the printer's settings only through a handle with administrator access.
  bool permitted = (h->access & PRINTER_ACCESS_ADMINISTER) != 0;
  if (permitted) {
    std::u16string user = current_user();
    db_transaction(TxKind::Read, [&](sqlite3 *db) {
      if (administer_denied(db, name, user)) permitted = false;
      return true;
    });
  }
  ConfigDll dll(name);
  auto sheets = dll.proc<PFN_DrvDevicePropertySheets>("DrvDevicePropertySheets");
  if (!sheets) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  DEVICEPROPERTYHEADER dph{};
  dph.cbSize = sizeof(dph);
  dph.Flags = permitted ? 0 : DPS_NOPERMISSION;
  dph.hPrinter = printer;
  dph.pszPrinterName = name.data();
  SheetHost host;
  if (!host.run) return FALSE;
  DWORD result = 0;
  SetLastError(ERROR_SUCCESS);
  LONG r = host.run(owner, reinterpret_cast<PFN_DrvDocumentPropertySheets>(sheets), reinterpret_cast<LPARAM>(&dph),
                    &result);
  if (r < 0) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_CANCELLED);
    return FALSE;
  }
  return TRUE;
}

int WINAPI DeviceCapabilitiesW(LPCWSTR device, LPCWSTR, WORD capability, LPWSTR output, const DEVMODEW *devmode) {
  if (!device) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  CallHandle ch(nullptr, device);
  if (!ch.get()) return -1;
  auto h = printer_only(ch.get());
  if (!h) return -1;
  ConfigDll dll(h->name);
  auto caps = dll.proc<PFN_DrvDeviceCapabilities>("DrvDeviceCapabilities");
  if (!caps) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return -1;
  }
  std::u16string name = device;
  return int(caps(ch.get(), name.data(), capability, output, const_cast<PDEVMODEW>(devmode)));
}
