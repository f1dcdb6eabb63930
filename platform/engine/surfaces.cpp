// Engine surfaces: bitmaps with real memory (EngCreateBitmap), device-managed surfaces
// without bits (EngCreateDeviceSurface), their association with a device and its hook mask,
// the banding mark, locking, erasing and deletion; also the engine devices (HDEV).
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "core/faults.h"
#include "engine/eng_calls.h"
#include "engine/engine_objects.h"

namespace plat::engine {
namespace {

std::atomic<ULONG> g_uniq{1};

// Surfaces handed out by EngLockSurface stay alive until unlocked, even when deleted meanwhile.
std::mutex g_lock_mu;
std::map<SURFOBJ *, std::pair<std::shared_ptr<Surface>, int>> g_locked;

template <class T>
std::shared_ptr<T> engine_get(HANDLE h, EngineKind k) {
  auto o = handle_get_as<EngineObject>(h, ObjectKind::EngineObject);
  if (!o || o->engine_kind() != k) return nullptr;
  return std::static_pointer_cast<T>(o);
}

// Bits per pixel of the uncompressed formats, 0 for the others.
ULONG format_bits(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

bool valid_format(ULONG format) { return format >= BMF_1BPP && format <= BMF_PNG; }

}  // namespace

std::shared_ptr<Surface> surface_get(HSURF h) { return engine_get<Surface>(h, EngineKind::Surface); }
std::shared_ptr<Palette> palette_get(HPALETTE h) { return engine_get<Palette>(h, EngineKind::Palette); }
std::shared_ptr<Device> device_get(HDEV h) { return engine_get<Device>(h, EngineKind::Device); }

HDEV device_create() { return static_cast<HDEV>(handle_insert(std::make_shared<Device>())); }
void device_delete(HDEV h) {
  if (device_get(h)) handle_remove(h);
}

}  // namespace plat::engine

using namespace plat::engine;

WINGDIAPI HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
  DWORD err = 0;
  if (plat::fault_hit("EngCreateBitmap", &err)) {
    SetLastError(err);
    return nullptr;
  }
  ULONG bpp = format_bits(iFormat);
  if (sizl.cx <= 0 || sizl.cy <= 0 || !valid_format(iFormat) || (bpp == 0 && !pvBits) || lWidth < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto s = std::make_shared<Surface>();
  uint64_t stride;
  if (pvBits) {
    // The caller's memory: its row width is authoritative.
    stride = static_cast<uint64_t>(lWidth);
    if (bpp && stride < (static_cast<uint64_t>(sizl.cx) * bpp + 7) / 8) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  } else {
    // Engine memory: rows hold at least the pixels and are aligned to 4 bytes.
    uint64_t minimum = (static_cast<uint64_t>(sizl.cx) * bpp + 7) / 8;
    stride = std::max<uint64_t>(minimum, static_cast<uint64_t>(lWidth));
    stride = (stride + 3) & ~static_cast<uint64_t>(3);
  }
  uint64_t total = stride * static_cast<uint64_t>(sizl.cy);
  if (stride > 0x7FFFFFFF || total > 0x7FFFFFFF) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  BYTE *base;
  if (pvBits) {
    base = static_cast<BYTE *>(pvBits);
  } else {
    try {
      s->memory.assign(static_cast<size_t>(total), 0);
    } catch (...) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    base = s->memory.data();
  }
  SURFOBJ &so = s->so;
  so.sizlBitmap = sizl;
  so.cjBits = static_cast<ULONG>(total);
  so.pvBits = base;
  if (fl & BMF_TOPDOWN) {
    so.pvScan0 = base;
    so.lDelta = static_cast<LONG>(stride);
  } else {
    so.pvScan0 = base + stride * static_cast<uint64_t>(sizl.cy - 1);
    so.lDelta = -static_cast<LONG>(stride);
  }
  so.iUniq = g_uniq++;
  so.iBitmapFormat = iFormat;
  so.iType = STYPE_BITMAP;
  so.fjBitmap = static_cast<USHORT>(fl & (BMF_TOPDOWN | BMF_NOZEROINIT | BMF_DONTCACHE | BMF_USERMEM |
                                           BMF_KMSECTION | BMF_NOTSYSMEM | BMF_WINDOW_BLT | BMF_UMPDMEM));
  HANDLE h = plat::handle_insert(s);
  so.hsurf = static_cast<HSURF>(h);
  return static_cast<HBITMAP>(h);
}

WINGDIAPI HSURF APIENTRY EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
  if (sizl.cx <= 0 || sizl.cy <= 0 || !valid_format(iFormatCompat)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto s = std::make_shared<Surface>();
  SURFOBJ &so = s->so;
  so.dhsurf = dhsurf;
  so.sizlBitmap = sizl;
  so.iUniq = g_uniq++;
  so.iBitmapFormat = iFormatCompat;
  so.iType = STYPE_DEVICE;
  HANDLE h = plat::handle_insert(s);
  so.hsurf = static_cast<HSURF>(h);
  return static_cast<HSURF>(h);
}

WINGDIAPI BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  auto s = surface_get(hsurf);
  auto d = device_get(hdev);
  if (!s || !d) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  s->associated = true;
  s->hooks = flHooks & HOOK_FLAGS;
  s->so.hdev = hdev;
  s->so.dhpdev = d->dhpdev;
  return TRUE;
}

WINGDIAPI BOOL APIENTRY EngMarkBandingSurface(HSURF hsurf) {
  auto s = surface_get(hsurf);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  s->banding = true;
  return TRUE;
}

WINGDIAPI BOOL APIENTRY EngDeleteSurface(HSURF hsurf) {
  if (!surface_get(hsurf)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return plat::handle_remove(hsurf) ? TRUE : FALSE;
}

WINGDIAPI SURFOBJ *APIENTRY EngLockSurface(HSURF hsurf) {
  auto s = surface_get(hsurf);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::lock_guard<std::mutex> g(g_lock_mu);
  auto &slot = g_locked[&s->so];
  slot.first = s;
  ++slot.second;
  return &s->so;
}

WINGDIAPI VOID APIENTRY EngUnlockSurface(SURFOBJ *pso) {
  if (!pso) return;
  std::shared_ptr<Surface> release;  // dropped outside the lock
  std::lock_guard<std::mutex> g(g_lock_mu);
  auto it = g_locked.find(pso);
  if (it == g_locked.end()) return;
  if (--it->second.second <= 0) {
    release = std::move(it->second.first);
    g_locked.erase(it);
  }
}

namespace {

void put_pixel_row(BYTE *row, ULONG bpp, LONG x0, LONG x1, ULONG color) {
  switch (bpp) {
    case 1:
    case 4: {
      ULONG mask = bpp == 1 ? 1 : 0xF;
      ULONG value = color & mask;
      for (LONG x = x0; x < x1; ++x) {
        ULONG bit = static_cast<ULONG>(x) * bpp;
        BYTE &b = row[bit / 8];
        unsigned shift = 8 - bpp - (bit % 8);
        b = static_cast<BYTE>((b & ~(mask << shift)) | (value << shift));
      }
      break;
    }
    case 8:
      std::memset(row + x0, static_cast<int>(color & 0xFF), static_cast<size_t>(x1 - x0));
      break;
    case 16:
      for (LONG x = x0; x < x1; ++x) {
        row[x * 2] = static_cast<BYTE>(color);
        row[x * 2 + 1] = static_cast<BYTE>(color >> 8);
      }
      break;
    case 24:
      for (LONG x = x0; x < x1; ++x) {
        row[x * 3] = static_cast<BYTE>(color);
        row[x * 3 + 1] = static_cast<BYTE>(color >> 8);
        row[x * 3 + 2] = static_cast<BYTE>(color >> 16);
      }
      break;
    case 32:
      for (LONG x = x0; x < x1; ++x) std::memcpy(row + x * 4, &color, 4);
      break;
  }
}

}  // namespace

namespace {
BOOL erase_surface(SURFOBJ *pso, RECTL *prcl, ULONG iColor);
}  // namespace

WINGDIAPI BOOL APIENTRY EngEraseSurface(SURFOBJ *pso, RECTL *prcl, ULONG iColor) {
  long slot = call_begin(call_of("EngEraseSurface", pso, nullptr, nullptr, prcl, nullptr, nullptr, iColor, 0, nullptr));
  BOOL ok = erase_surface(pso, prcl, iColor);
  call_end(slot, ok);
  return ok;
}

namespace {

BOOL erase_surface(SURFOBJ *pso, RECTL *prcl, ULONG iColor) {
  if (!pso || !prcl) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only the engine's own surfaces are written; a device surface has nothing to erase.
  auto s = surface_get(pso->hsurf);
  if (!s || &s->so != pso) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pso->iType != STYPE_BITMAP || !pso->pvScan0) return TRUE;
  ULONG bpp = format_bits(pso->iBitmapFormat);
  if (bpp == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  LONG left = std::max<LONG>(prcl->left, 0), top = std::max<LONG>(prcl->top, 0);
  LONG right = std::min<LONG>(prcl->right, pso->sizlBitmap.cx);
  LONG bottom = std::min<LONG>(prcl->bottom, pso->sizlBitmap.cy);
  for (LONG y = top; y < bottom && left < right; ++y) {
    BYTE *row = static_cast<BYTE *>(pso->pvScan0) + static_cast<ptrdiff_t>(y) * pso->lDelta;
    put_pixel_row(row, bpp, left, right, iColor);
  }
  pso->iUniq = s->so.iUniq = g_uniq++;
  return TRUE;
}

}  // namespace
