// The printer DC's internal operations: lookup by handle, the document-event dispatch with its
// re-entrancy rule, and the PDEV and surface life cycle on the driver.
#include "gdi32/printer_dc.h"

#include <winspool.h>

#include <cstring>

#include "engine/engine_objects.h"

namespace plat::gdi {

std::shared_ptr<PrinterDc> printer_dc_get(HDC dc) {
  auto p = dc_get(dc);
  if (!p || p->type != DcType::Printer) return nullptr;
  return std::static_pointer_cast<PrinterDc>(p);
}

DeviceMetrics PrinterDc::metrics() const {
  // A GDIINFO size is millimetres when positive and micrometres when negative.
  auto um = [](ULONG value, LONG pixels, ULONG dpi) -> int32_t {
    auto v = static_cast<LONG>(value);
    if (v < 0) return -v;
    if (v > 0) return v * 1000;
    return dpi ? static_cast<int32_t>(static_cast<int64_t>(pixels) * 25400 / dpi) : 0;
  };
  const GDIINFO &gi = pdev.gdiinfo;
  DeviceMetrics m;
  m.width = static_cast<int32_t>(gi.ulHorzRes);
  m.height = static_cast<int32_t>(gi.ulVertRes);
  m.dpi_x = static_cast<int32_t>(gi.ulLogPixelsX);
  m.dpi_y = static_cast<int32_t>(gi.ulLogPixelsY);
  m.size_um_x = um(gi.ulHorzSize, m.width, gi.ulLogPixelsX);
  m.size_um_y = um(gi.ulVertSize, m.height, gi.ulLogPixelsY);
  m.bpp = static_cast<int>(gi.cBitsPixel);
  m.planes = gi.cPlanes ? static_cast<int>(gi.cPlanes) : 1;
  m.technology = static_cast<int>(gi.ulTechnology);
  return m;
}

SURFOBJ *printer_dc_surface(const PrinterDc &dc) {
  auto s = engine::surface_get(dc.pdev.hsurf);
  return s ? &s->so : nullptr;
}

bool printer_dc_banding(const PrinterDc &dc) {
  auto s = engine::surface_get(dc.pdev.hsurf);
  return s && s->banding;
}

int raise_document_event(PrinterDc &dc, HDC hdc, int event, ULONG cb_in, PVOID in, ULONG cb_out, PVOID out) {
  if (!dc.doc_event || dc.event_depth > 0) return DOCUMENTEVENT_UNSUPPORTED;
  ++dc.event_depth;
  int r = dc.doc_event(dc.printer, hdc, event, cb_in, in, cb_out, out);
  --dc.event_depth;
  return r;
}

namespace {

// Sets `fallback` when the failing call left no error of its own.
void keep_error(DWORD fallback) {
  if (GetLastError() == 0) SetLastError(fallback);
}

}  // namespace

bool enable_pdev(PrinterDc &dc, const DEVMODEW *devmode, Pdev &out) {
  auto enable = driver_fn<PFN_DrvEnablePDEV>(dc, INDEX_DrvEnablePDEV);
  if (!enable) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return false;
  }
  out = Pdev{};
  if (devmode) {
    // The driver gets the whole DEVMODE, its private part included, in memory it may change.
    size_t size = static_cast<size_t>(devmode->dmSize) + devmode->dmDriverExtra;
    out.devmode.assign(reinterpret_cast<const BYTE *>(devmode), reinterpret_cast<const BYTE *>(devmode) + size);
  }
  out.device_name = dc.printer_name;
  out.hdev = engine::device_create();
  SetLastError(0);
  DHPDEV dhpdev = enable(out.devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW *>(out.devmode.data()),
                         nullptr, HS_DDI_MAX, out.patterns, sizeof(GDIINFO),
                         reinterpret_cast<ULONG *>(&out.gdiinfo), sizeof(DEVINFO), &out.devinfo, out.hdev,
                         out.device_name.data(), dc.printer);
  if (!dhpdev) {
    keep_error(ERROR_INVALID_PARAMETER);
    engine::device_delete(out.hdev);
    out.hdev = nullptr;
    return false;
  }
  out.dhpdev = dhpdev;
  if (auto dev = engine::device_get(out.hdev)) {
    dev->dhpdev = dhpdev;
    dev->style_x = out.gdiinfo.xStyleStep;
    dev->style_y = out.gdiinfo.yStyleStep;
    dev->style_den = out.gdiinfo.denStyleStep;
  }
  if (auto complete = driver_fn<PFN_DrvCompletePDEV>(dc, INDEX_DrvCompletePDEV)) complete(dhpdev, out.hdev);
  return true;
}

bool enable_surface(PrinterDc &dc, Pdev &pdev) {
  auto enable = driver_fn<PFN_DrvEnableSurface>(dc, INDEX_DrvEnableSurface);
  if (!enable) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return false;
  }
  SetLastError(0);
  HSURF hsurf = enable(pdev.dhpdev);
  auto s = engine::surface_get(hsurf);
  if (!s) {
    // Only surfaces the engine made can be drawn on and handed to the driver.
    keep_error(ERROR_INVALID_HANDLE);
    return false;
  }
  if (!s->associated) {
    // Not associated by the driver: drawing stays with the engine (no hooks).
    s->so.hdev = pdev.hdev;
    s->so.dhpdev = pdev.dhpdev;
  }
  pdev.hsurf = hsurf;
  return true;
}

void disable_surface(PrinterDc &dc, Pdev &pdev) {
  if (!pdev.hsurf) return;
  if (auto disable = driver_fn<PFN_DrvDisableSurface>(dc, INDEX_DrvDisableSurface)) disable(pdev.dhpdev);
  pdev.hsurf = nullptr;
}

void disable_pdev(PrinterDc &dc, Pdev &pdev) {
  if (!pdev.dhpdev) return;
  if (auto disable = driver_fn<PFN_DrvDisablePDEV>(dc, INDEX_DrvDisablePDEV)) disable(pdev.dhpdev);
  pdev.dhpdev = nullptr;
  engine::device_delete(pdev.hdev);
  pdev.hdev = nullptr;
}

void abort_document(PrinterDc &dc) {
  if (!dc.doc_started) return;
  raise_document_event(dc, dc.handle, DOCUMENTEVENT_ABORTDOC, 0, nullptr, 0, nullptr);
  if (auto end = driver_fn<PFN_DrvEndDoc>(dc, INDEX_DrvEndDoc))
    if (SURFOBJ *so = printer_dc_surface(dc)) end(so, ED_ABORTDOC);
  AbortPrinter(dc.printer);
  dc.doc_started = false;
  dc.in_page = false;
  dc.job_id = 0;
}


}  // namespace plat::gdi
