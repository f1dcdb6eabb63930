// DocumentPropertiesW and DeviceCapabilitiesW: both are answered by the printer's
// configuration DLL (DrvDocumentPropertySheets with a DOCUMENTPROPERTYHEADER, and
// DrvDeviceCapabilities).
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include "winspool/driver_calls.h"
#include "winspool/printer_handle.h"

using namespace plat;
using namespace plat::spl;

namespace {

// The common property-sheet library's entry, when the machine has one.
typedef LONG(WINAPI *PFN_CommonPropertySheetUIW)(HWND owner, PFN_DrvDocumentPropertySheets sheets, LPARAM param,
                                                  LPDWORD result);

constexpr LONG kIdOk = 1, kIdCancel = 2;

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
    HMODULE ui = LoadLibraryW(u"COMPSTUI.DLL");
    auto run = ui ? reinterpret_cast<PFN_CommonPropertySheetUIW>(
                        reinterpret_cast<void *>(GetProcAddress(ui, "CommonPropertySheetUIW")))
                  : nullptr;
    if (run) {
      DWORD result = 0;
      LONG r = run(window, sheets, reinterpret_cast<LPARAM>(&dph), &result);
      FreeLibrary(ui);
      if (r < 0) return -1;
      return result == 0 ? kIdCancel : kIdOk;  // CPSUI_CANCEL is 0
    }
    if (ui) FreeLibrary(ui);
    // Without the sheet library the request is answered as if the user pressed OK at once.
    dph.fMode &= ~DWORD(DM_IN_PROMPT);
  }
  SetLastError(ERROR_SUCCESS);
  LONG r = sheets(nullptr, reinterpret_cast<LPARAM>(&dph));
  if (r < 0 && GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PARAMETER);
  return r;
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
