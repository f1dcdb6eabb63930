// The engine's side of the test support: the record of engine calls (eng_calls.h) and engine
// devices outside a device context.
#include "engine/eng_calls.h"

#include <mutex>
#include <vector>

#include "engine/engine_objects.h"

namespace plat::engine {
namespace {

std::mutex g_mu;
bool g_on = false;
std::vector<plattest::EngineCall> g_calls;

}  // namespace

long call_begin(plattest::EngineCall call) {
  std::lock_guard<std::mutex> g(g_mu);
  if (!g_on) return -1;
  g_calls.push_back(std::move(call));
  return static_cast<long>(g_calls.size() - 1);
}

void call_end(long slot, BOOL result) {
  std::lock_guard<std::mutex> g(g_mu);
  if (slot >= 0 && static_cast<size_t>(slot) < g_calls.size()) {
    g_calls[static_cast<size_t>(slot)].result = result;
    g_calls[static_cast<size_t>(slot)].ended = true;
  }
}

plattest::EngineCall call_of(const char *name, SURFOBJ *target, SURFOBJ *source, SURFOBJ *mask, const RECTL *dst,
                             const RECTL *src, const POINTL *origin, ULONG mode, DWORD rop4, BRUSHOBJ *pbo) {
  plattest::EngineCall c;
  c.call = name;
  if (target) {
    c.target_device = target->iType == STYPE_DEVICE;
    c.target_format = target->iBitmapFormat;
    c.target_surface = target;
  }
  if (source) c.source_format = source->iBitmapFormat;
  c.has_mask = mask != nullptr;
  if (dst) c.target_rect = *dst;
  if (src) c.source_rect = *src;
  if (origin) {
    c.has_origin = true;
    c.origin = *origin;
  }
  c.mode = mode;
  c.rop4 = rop4;
  if (pbo) {
    c.has_brush = true;
    c.brush_colour = pbo->iSolidColor;
  }
  return c;
}

}  // namespace plat::engine

namespace plattest {

void RecordEngineCalls(bool on) {
  std::lock_guard<std::mutex> g(plat::engine::g_mu);
  plat::engine::g_on = on;
  plat::engine::g_calls.clear();
}

std::vector<EngineCall> EngineCalls(const char *call) {
  std::lock_guard<std::mutex> g(plat::engine::g_mu);
  std::vector<EngineCall> out;
  for (const auto &c : plat::engine::g_calls)
    if (!call || c.call == call) out.push_back(c);
  return out;
}

HANDLE CreateEngineDevice(void *dhpdev, void *const *driver_fns) {
  HDEV h = plat::engine::device_create();
  if (auto d = plat::engine::device_get(h)) {
    d->dhpdev = static_cast<DHPDEV>(dhpdev);
    d->driver_fns = reinterpret_cast<const PFN *>(driver_fns);
  }
  return static_cast<HANDLE>(h);
}

void DeleteEngineDevice(HANDLE hdev) { plat::engine::device_delete(static_cast<HDEV>(hdev)); }


}  // namespace plattest
