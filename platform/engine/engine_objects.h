// The graphics engine's own objects behind HSURF, HPALETTE and HDEV handles: surfaces with
// their SURFOBJ, bits, hook mask and banding mark; palettes with their entries; and the engine
// device that stands for one enabled PDEV. gdi32 (the printer-driver host) and, later, the
// rasteriser reach them through the functions below.
#pragma once

#include <winddi.h>

#include <memory>
#include <vector>

#include "core/handles.h"

namespace plat::engine {

enum class EngineKind { Surface, Palette, Device, DataModule };

struct EngineObject : Object {
  ObjectKind kind() const override { return ObjectKind::EngineObject; }
  virtual EngineKind engine_kind() const = 0;
};

struct Surface : EngineObject {
  EngineKind engine_kind() const override { return EngineKind::Surface; }
  SURFOBJ so{};
  std::vector<BYTE> memory;  // the bits the engine allocated (empty for device surfaces)
  // Set by EngAssociateSurface: the device and the hooks through which drawing on this
  // surface reaches the driver; everything not hooked the engine draws itself.
  bool associated = false;
  FLONG hooks = 0;
  bool banding = false;  // EngMarkBandingSurface: pages are recorded and replayed per band
};

struct Palette : EngineObject {
  EngineKind engine_kind() const override { return EngineKind::Palette; }
  ULONG mode = 0;
  std::vector<ULONG> entries;  // PAL_INDEXED
  FLONG red = 0, green = 0, blue = 0;  // PAL_BITFIELDS masks
};

// One enabled PDEV as the engine sees it (the HDEV handed to DrvEnablePDEV and
// DrvCompletePDEV). The host fills in the driver's PDEV once DrvEnablePDEV returned it.
struct Device : EngineObject {
  EngineKind engine_kind() const override { return EngineKind::Device; }
  DHPDEV dhpdev = nullptr;
  // The driver's functions by standard index (gdi32 fills it in when it draws), so that the
  // engine can hand a driver's device surface the pixels it rendered for it.
  const PFN *driver_fns = nullptr;
  // The style step of the driver's GDIINFO (gdi32 copies it once DrvEnablePDEV returned), so
  // that the engine measures styled cosmetic lines on this device's surfaces in its units.
  LONG style_x = 0, style_y = 0, style_den = 0;
};

std::shared_ptr<Surface> surface_get(HSURF h);
std::shared_ptr<Palette> palette_get(HPALETTE h);
std::shared_ptr<Device> device_get(HDEV h);

// A new engine device for a PDEV about to be enabled; removed with device_delete.
HDEV device_create();
void device_delete(HDEV h);

}  // namespace plat::engine
