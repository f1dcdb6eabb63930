// Device contexts on printers: CreateDCW and CreateICW (open the printer, load its printer
// interface DLL and graphics driver, CREATEDCPRE, enable the PDEV and surface, CREATEDCPOST),
// ResetDCW (a new PDEV between pages) and DeleteDC.
#include <windows.h>
#include <winspool.h>

#include <cstddef>

#include "core/text.h"
#include "engine/engine_objects.h"
#include "gdi32/printer_dc.h"

using namespace plat;
using namespace plat::gdi;

namespace {

// Smallest DEVMODE GDI accepts: the header up to and including dmFields.
constexpr WORD kMinDevmodeSize = offsetof(DEVMODEW, dmFields) + sizeof(DWORD);

bool devmode_usable(const DEVMODEW *dm) { return dm && dm->dmSize >= kMinDevmodeSize; }

// DocumentPropertiesW answers IDOK when it filled the output buffer.
constexpr LONG kIdOk = 1;

// Fills a buffer by the spooler's two-call size protocol.
template <class Call>
bool two_call(std::vector<BYTE> &buf, Call call) {
  DWORD needed = 0;
  if (call(nullptr, 0, &needed)) return true;
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return false;
  buf.assign(needed, 0);
  return call(buf.data(), needed, &needed) != FALSE;
}

// The printer's own DEVMODE: the stored one, else the driver's default.
std::vector<BYTE> printer_default_devmode(HANDLE printer, const std::u16string &name) {
  std::vector<BYTE> info;
  if (two_call(info, [&](BYTE *b, DWORD n, DWORD *need) { return GetPrinterW(printer, 2, b, n, need); })) {
    auto *pi = reinterpret_cast<PRINTER_INFO_2W *>(info.data());
    if (devmode_usable(pi->pDevMode)) {
      auto *p = reinterpret_cast<const BYTE *>(pi->pDevMode);
      return std::vector<BYTE>(p, p + pi->pDevMode->dmSize + pi->pDevMode->dmDriverExtra);
    }
  }
  std::u16string device = name;
  LONG size = DocumentPropertiesW(nullptr, printer, device.data(), nullptr, nullptr, 0);
  if (size >= kMinDevmodeSize) {
    std::vector<BYTE> dm(static_cast<size_t>(size), 0);
    if (DocumentPropertiesW(nullptr, printer, device.data(), reinterpret_cast<DEVMODEW *>(dm.data()), nullptr,
                            DM_OUT_BUFFER) == kIdOk &&
        devmode_usable(reinterpret_cast<DEVMODEW *>(dm.data())) &&
        static_cast<size_t>(reinterpret_cast<DEVMODEW *>(dm.data())->dmSize) +
                reinterpret_cast<DEVMODEW *>(dm.data())->dmDriverExtra <=
            dm.size())
      return dm;
  }
  return {};
}

void release_dc_resources(PrinterDc &dc) {
  if (dc.driver) {
    graphics_driver_release(dc.driver);
    dc.driver.reset();
  }
  if (dc.printer) {
    ClosePrinter(dc.printer);
    dc.printer = nullptr;
  }
  if (dc.ui_module) {
    FreeLibrary(dc.ui_module);
    dc.ui_module = nullptr;
    dc.doc_event = nullptr;
  }
}

HDC create_printer_dc(LPCWSTR driver, LPCWSTR device, const DEVMODEW *devmode, bool is_ic) {
  if (!device || !*device) {
    // The display: an information DC with the screen's fixed capabilities.
    if (driver && iequals(driver, u"DISPLAY")) return create_display_dc();
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (devmode && !devmode_usable(devmode)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto dc = std::make_shared<PrinterDc>();
  dc_init_defaults(*dc);
  dc->is_ic = is_ic;
  dc->printer_name = device;
  std::u16string name = dc->printer_name;
  if (!OpenPrinterW(name.data(), &dc->printer, nullptr)) {
    dc->printer = nullptr;
    return nullptr;
  }

  // The driver's files: the graphics driver and the printer interface DLL.
  std::vector<BYTE> di;
  if (!two_call(di, [&](BYTE *b, DWORD n, DWORD *need) {
        return GetPrinterDriverW(dc->printer, nullptr, 2, b, n, need);
      })) {
    DWORD err = GetLastError();
    release_dc_resources(*dc);
    SetLastError(err ? err : ERROR_UNKNOWN_PRINTER_DRIVER);
    return nullptr;
  }
  auto *info = reinterpret_cast<DRIVER_INFO_2W *>(di.data());
  std::u16string driver_path = info->pDriverPath ? info->pDriverPath : u"";
  std::u16string config_path = info->pConfigFile ? info->pConfigFile : u"";

  if (!config_path.empty()) {
    dc->ui_module = LoadLibraryW(config_path.c_str());
    if (dc->ui_module)
      dc->doc_event = fn_cast<PFN_DrvDocumentEvent>(GetProcAddress(dc->ui_module, "DrvDocumentEvent"));
  }

  std::u16string driver_arg = driver ? driver : u"";
  DOCEVENT_CREATEDCPRE pre{};
  pre.pszDriver = driver ? driver_arg.data() : nullptr;
  pre.pszDevice = name.data();
  pre.pdm = const_cast<DEVMODEW *>(devmode);
  pre.bIC = is_ic ? TRUE : FALSE;
  PDEVMODEW event_devmode = nullptr;
  bool pre_raised = dc->doc_event != nullptr;
  SetLastError(0);
  int r = raise_document_event(*dc, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof event_devmode,
                               &event_devmode);

  auto fail = [&](DWORD fallback) -> HDC {
    DWORD err = GetLastError();
    if (dc->pdev.hsurf) disable_surface(*dc, dc->pdev);
    if (dc->pdev.dhpdev) disable_pdev(*dc, dc->pdev);
    // The DLL learns that the creation it saw begin has failed.
    if (pre_raised)
      raise_document_event(*dc, nullptr, DOCUMENTEVENT_CREATEDCPOST, sizeof event_devmode, &event_devmode, 0,
                           nullptr);
    release_dc_resources(*dc);
    SetLastError(err ? err : fallback);
    return nullptr;
  };
  if (r == DOCUMENTEVENT_FAILURE) return fail(ERROR_CANCELLED);

  // The DEVMODE the event wrote wins over the caller's, which wins over the printer's.
  std::vector<BYTE> default_dm;
  const DEVMODEW *use = nullptr;
  if (devmode_usable(event_devmode))
    use = event_devmode;
  else if (devmode)
    use = devmode;
  else {
    default_dm = printer_default_devmode(dc->printer, dc->printer_name);
    if (!default_dm.empty()) use = reinterpret_cast<const DEVMODEW *>(default_dm.data());
  }

  SetLastError(0);
  dc->driver = graphics_driver_acquire(driver_path);
  if (!dc->driver) return fail(ERROR_BAD_DRIVER_LEVEL);
  if (!enable_pdev(*dc, use, dc->pdev)) return fail(ERROR_INVALID_PARAMETER);
  if (!enable_surface(*dc, dc->pdev)) return fail(ERROR_INVALID_HANDLE);

  HDC h = static_cast<HDC>(handle_insert(dc));
  dc->handle = h;
  raise_document_event(*dc, h, DOCUMENTEVENT_CREATEDCPOST, sizeof event_devmode, &event_devmode, 0, nullptr);
  return h;
}

}  // namespace

WINGDIAPI HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW *devmode) {
  try {
    return create_printer_dc(driver, device, devmode, false);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

WINGDIAPI HDC WINAPI CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW *devmode) {
  try {
    return create_printer_dc(driver, device, devmode, true);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

WINGDIAPI BOOL WINAPI DeleteDC(HDC hdc) {
  if (auto any = dc_get(hdc); any && any->type != DcType::Printer) return delete_plain_dc(*any);
  auto dc = printer_dc_get(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::recursive_mutex> g(dc->mu);
  if (dc->deleted) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (dc->event_depth > 0) {
    // The DC is in the middle of one of its own document events.
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  try {
    // A document still open is aborted, so the driver always sees its end.
    abort_document(*dc);
    raise_document_event(*dc, hdc, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
    disable_surface(*dc, dc->pdev);
    disable_pdev(*dc, dc->pdev);
    dc->deleted = true;
    dc_release_objects(*dc);
    handle_remove(hdc);
    release_dc_resources(*dc);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}

WINGDIAPI HDC WINAPI ResetDCW(HDC hdc, const DEVMODEW *devmode) {
  auto dc = printer_dc_get(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> g(dc->mu);
  // A reset changes the device between pages only.
  if (dc->in_page || !devmode_usable(devmode)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    PDEVMODEW in = const_cast<DEVMODEW *>(devmode);
    PDEVMODEW event_devmode = nullptr;
    SetLastError(0);
    if (raise_document_event(*dc, hdc, DOCUMENTEVENT_RESETDCPRE, sizeof in, &in, sizeof event_devmode,
                             &event_devmode) == DOCUMENTEVENT_FAILURE) {
      if (GetLastError() == 0) SetLastError(ERROR_CANCELLED);
      return nullptr;
    }
    const DEVMODEW *use = devmode_usable(event_devmode) ? event_devmode : devmode;

    Pdev fresh;
    if (!enable_pdev(*dc, use, fresh)) return nullptr;
    // Both PDEVs exist while the driver carries its state from the old one to the new one.
    if (auto reset = driver_fn<PFN_DrvResetPDEV>(*dc, INDEX_DrvResetPDEV)) {
      SetLastError(0);
      if (!reset(dc->pdev.dhpdev, fresh.dhpdev)) {
        DWORD err = GetLastError();
        disable_pdev(*dc, fresh);
        SetLastError(err ? err : ERROR_INVALID_PARAMETER);
        return nullptr;
      }
    }
    disable_surface(*dc, dc->pdev);
    disable_pdev(*dc, dc->pdev);
    dc->pdev = std::move(fresh);
    if (!enable_surface(*dc, dc->pdev)) return nullptr;
    if (dc->doc_started) {
      // The new PDEV continues the document that is in progress.
      if (auto start = driver_fn<PFN_DrvStartDoc>(*dc, INDEX_DrvStartDoc))
        if (SURFOBJ *so = printer_dc_surface(*dc)) start(so, dc->doc_name.data(), dc->job_id);
    }
    raise_document_event(*dc, hdc, DOCUMENTEVENT_RESETDCPOST, sizeof event_devmode, &event_devmode, 0, nullptr);
    return hdc;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}
