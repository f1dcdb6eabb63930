// The printer device context: what GDI keeps for a DC on a printer (the printer handle, the
// printer interface DLL and its DrvDocumentEvent, the graphics driver and its DRVFN list, the
// enabled PDEV with its GDIINFO, DEVINFO and surface, and the document state), and the host's
// internal operations on it. The drawing, text and band-replay parts of gdi32 reach the DC
// through printer_dc_get() and dispatch through driver_fn() and the surface's hook mask.
//
// Extension points for the graphics and text areas:
// - Drawing calls on a printer DC lock PrinterDc::mu, take the surface (printer_dc_surface) and
//   call a driver hook only when the surface's hook mask (engine::Surface::hooks, set by
//   EngAssociateSurface) names it and the driver listed it; otherwise the engine draws into the
//   surface. A document event in progress (event_depth > 0) does not change that: drawing and
//   escapes from inside an event reach the driver without raising another event.
// - On a banding surface the page's drawing is recorded and replayed per band
//   (replay_page_into_band, called by EndPage between DrvStartBanding and DrvNextBand).
// - Drawing on a started document with no open page (the old escape protocol) starts one.
// - Font-management escapes pass the FONTOBJ of the DC's selected font (gdi32/text_font.h).
#pragma once

#include <docevent.h>
#include <winddi.h>
#include <windows.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/handles.h"
#include "gdi32/dc_state.h"

namespace plat::gdi {

// A graphics driver loaded by GDI: one entry per load of the module, shared by every DC that
// uses it. DrvEnableDriver runs when the entry is made and DrvDisableDriver when the last DC
// lets it go.
struct GraphicsDriver {
  HMODULE module = nullptr;
  ULONG driver_version = 0;
  PFN fns[INDEX_LAST] = {};  // by standard index; NULL when the driver did not list it
  PFN_DrvDisableDriver disable = nullptr;
  int users = 0;
};

// Loads the driver file (LoadLibraryW, GDI's own reference), queries and enables it on its
// first load. NULL with the last error set when it cannot be hosted.
std::shared_ptr<GraphicsDriver> graphics_driver_acquire(const std::u16string &path);
// Drops one DC's use: DrvDisableDriver at the last one, then GDI's reference is freed.
void graphics_driver_release(const std::shared_ptr<GraphicsDriver> &drv);

// One enabled PDEV with the capabilities its driver reported.
struct Pdev {
  DHPDEV dhpdev = nullptr;
  HDEV hdev = nullptr;    // the engine device (plat::engine::Device)
  HSURF hsurf = nullptr;  // from DrvEnableSurface
  GDIINFO gdiinfo{};
  DEVINFO devinfo{};
  HSURF patterns[HS_DDI_MAX] = {};
  std::vector<BYTE> devmode;      // the driver's writable copy, dmSize + dmDriverExtra bytes
  std::u16string device_name;     // writable copy handed to DrvEnablePDEV
};

// The DC's lock (mu), handle, deleted mark and drawing state (attr, the SaveDC stack) are the
// common Dc record's (dc_state.h); its device metrics and default clip come from the GDIINFO.
struct PrinterDc : Dc {
  PrinterDc() : Dc(DcType::Printer) {}
  DeviceMetrics metrics() const override;

  bool is_ic = false;

  std::u16string printer_name;
  HANDLE printer = nullptr;

  // The printer interface DLL (configuration file), held for the DC's whole life so that it
  // stays loaded across every event even when it frees its own loads.
  HMODULE ui_module = nullptr;
  PFN_DrvDocumentEvent doc_event = nullptr;
  int event_depth = 0;  // > 0 while a document event of this DC is being dispatched

  std::shared_ptr<GraphicsDriver> driver;
  Pdev pdev;

  // Document state.
  bool doc_started = false;  // DrvStartDoc was called and DrvEndDoc not yet
  bool in_page = false;
  DWORD job_id = 0;
  int page_number = 0;
  std::u16string doc_name;
  ABORTPROC abort_proc = nullptr;
};

// The printer DC behind a handle, or nullptr (not a DC, or not a printer DC).
std::shared_ptr<PrinterDc> printer_dc_get(HDC dc);

// Converts between function-pointer types through the generic one, as entries found by name
// or index are stored untyped and called with their documented signature.
template <class To, class From>
To fn_cast(From f) {
  return reinterpret_cast<To>(reinterpret_cast<void (*)()>(f));
}

// The driver's entry for a standard index, cast to its signature; NULL when not listed.
template <class Fn>
Fn driver_fn(const PrinterDc &dc, ULONG index) {
  if (!dc.driver || index >= INDEX_LAST) return nullptr;
  return fn_cast<Fn>(dc.driver->fns[index]);
}

// The SURFOBJ of the DC's surface (the engine's own record), or nullptr.
SURFOBJ *printer_dc_surface(const PrinterDc &dc);
// True when the driver marked the DC's surface for banding.
bool printer_dc_banding(const PrinterDc &dc);

// Raises a document event on the DC's printer interface DLL. No event is raised (the answer
// is DOCUMENTEVENT_UNSUPPORTED) when the DLL has no DrvDocumentEvent or when an event of the
// same DC is already being dispatched: calls the DLL makes on the DC from inside an event
// reach the driver directly. `hdc` is the DC handle to pass (NULL for CREATEDCPRE and for
// the CREATEDCPOST of a failed creation).
int raise_document_event(PrinterDc &dc, HDC hdc, int event, ULONG cb_in, PVOID in, ULONG cb_out, PVOID out);

// Enables a PDEV on the DC's driver with a copy of `devmode` (may be NULL): DrvEnablePDEV,
// DrvCompletePDEV. The surface is enabled separately (enable_surface). False with the last
// error set on failure, with nothing left enabled.
bool enable_pdev(PrinterDc &dc, const DEVMODEW *devmode, Pdev &out);
bool enable_surface(PrinterDc &dc, Pdev &pdev);
void disable_surface(PrinterDc &dc, Pdev &pdev);
void disable_pdev(PrinterDc &dc, Pdev &pdev);

// The end of a document by abort: ABORTDOC event, DrvEndDoc(ED_ABORTDOC), AbortPrinter.
void abort_document(PrinterDc &dc);

// Replays the recorded page into the band whose origin the driver gave (page_record.cpp):
// every drawing operation of the page, offset by the origin and clipped to the band.
void replay_page_into_band(PrinterDc &dc, const POINTL &origin);

}  // namespace plat::gdi
