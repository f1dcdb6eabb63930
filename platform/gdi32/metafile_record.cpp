// The metafile DC: CreateEnhMetaFileW, CloseEnhMetaFile and the recording of the drawing
// calls (metafile_record.h). The DC has the reference device's metrics, so its mapping and
// GetDeviceCaps answer as that device would; records keep logical coordinates, and the
// header's bounds are the drawing's extent in reference pixels.
#include "gdi32/metafile_record.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/faults.h"
#include "gdi32/dc_state.h"
#include "gdi32/metafile_format.h"

using namespace plat;
using namespace plat::gdi;
using namespace plat::gdi::emf;

namespace {

struct Recorded {
  std::weak_ptr<GdiObject> obj;
  const GdiObject *key = nullptr;
  DWORD index = 0;
};

struct MetaDc : Dc {
  explicit MetaDc(const DeviceMetrics &m) : Dc(DcType::Display), ref(m) {}
  DeviceMetrics metrics() const override { return ref; }
  raster::Rect device_rect() const override { return raster::Rect{0, 0, ref.width, ref.height}; }
  DeviceMetrics ref;

  Writer w;
  std::vector<Recorded> objects;
  std::vector<bool> used{true};  // index 0 is the metafile itself
  bool synced = false;           // the first drawing writes the whole state
  DcAttributes last;             // the state as the records leave it
  const GdiObject *pen = nullptr, *brush = nullptr, *font = nullptr;
  POINT pos{0, 0};
  bool any = false;
  RECTL bounds{0, 0, -1, -1};
  std::u16string file;
  bool has_frame = false;
  RECTL frame{};
};

std::shared_ptr<MetaDc> meta_of(HDC h) {
  auto dc = dc_get(h);
  if (!dc || dc->type != DcType::Display) return nullptr;
  return std::dynamic_pointer_cast<MetaDc>(dc);
}

DWORD new_index(MetaDc &m) {
  size_t i = 1;
  while (i < m.used.size() && m.used[i]) ++i;
  if (i == m.used.size()) m.used.push_back(false);
  m.used[i] = true;
  m.w.note_handles(static_cast<DWORD>(i));
  return static_cast<DWORD>(i);
}

// Objects the application has deleted leave the metafile's table too.
void sweep(MetaDc &m) {
  for (auto it = m.objects.begin(); it != m.objects.end();) {
    if (it->obj.expired()) {
      m.w.add_dword(EMR_DELETEOBJECT, it->index);
      m.used[it->index] = false;
      it = m.objects.erase(it);
    } else {
      ++it;
    }
  }
}

void select(MetaDc &m, const std::shared_ptr<GdiObject> &obj, const GdiObject **last) {
  if (!obj || (m.synced && *last == obj.get())) return;
  *last = obj.get();
  for (int i = 0; i <= DC_PEN; ++i) {
    if (stock_object(i) == obj) {
      m.w.add_dword(EMR_SELECTOBJECT, ENHMETA_STOCK_OBJECT | static_cast<DWORD>(i));
      return;
    }
  }
  for (const Recorded &r : m.objects) {
    if (r.key == obj.get() && r.obj.lock() == obj) {
      m.w.add_dword(EMR_SELECTOBJECT, r.index);
      return;
    }
  }
  DWORD index = new_index(m);
  switch (obj->obj_type()) {
    case OBJ_PEN:
    case OBJ_EXTPEN: {
      auto &p = static_cast<const Pen &>(*obj);
      UINT style = p.extended ? (p.style & PS_STYLE_MASK) : p.style;
      m.w.add(EmrCreatePen{{EMR_CREATEPEN, sizeof(EmrCreatePen)},
                           index,
                           {style, {static_cast<LONG>(p.width), 0}, p.brush.lbColor}});
      break;
    }
    case OBJ_BRUSH: {
      auto &b = static_cast<const Brush &>(*obj);
      // Pattern brushes have no record of their own here: they are kept as their colour.
      UINT style = b.style == BS_HATCHED || b.style == BS_NULL ? b.style : BS_SOLID;
      m.w.add(EmrCreateBrush{{EMR_CREATEBRUSHINDIRECT, sizeof(EmrCreateBrush)},
                             index,
                             {style, b.color, style == BS_HATCHED ? static_cast<DWORD>(b.hatch) : 0}});
      break;
    }
    case OBJ_FONT: {
      auto &f = static_cast<const FontObj &>(*obj);
      m.w.add(EmrCreateFont{{EMR_EXTCREATEFONTINDIRECTW, sizeof(EmrCreateFont)}, index, f.lf});
      break;
    }
    default: m.used[index] = false; return;
  }
  m.objects.push_back(Recorded{obj, obj.get(), index});
  m.w.add_dword(EMR_SELECTOBJECT, index);
}

bool same(const SIZE &a, const SIZE &b) { return a.cx == b.cx && a.cy == b.cy; }
bool same(const POINT &a, const POINT &b) { return a.x == b.x && a.y == b.y; }
bool same(const XFORM &a, const XFORM &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Writes the records that bring a player's state to the DC's.
void sync(MetaDc &m) {
  sweep(m);
  const DcAttributes &a = m.attr;
  DcAttributes &l = m.last;
  bool first = !m.synced;
  if (a.map_mode != l.map_mode) {
    m.w.add_dword(EMR_SETMAPMODE, static_cast<DWORD>(a.map_mode));
    l.window_ext = a.window_ext;  // a fixed mode computes both extents from the device
    l.viewport_ext = a.viewport_ext;
    if (a.map_mode == MM_ANISOTROPIC || a.map_mode == MM_ISOTROPIC) l.window_ext = l.viewport_ext = SIZE{0, 0};
    l.map_mode = a.map_mode;
  }
  if (!same(a.window_ext, l.window_ext)) m.w.add_size(EMR_SETWINDOWEXTEX, a.window_ext.cx, a.window_ext.cy);
  if (!same(a.viewport_ext, l.viewport_ext))
    m.w.add_size(EMR_SETVIEWPORTEXTEX, a.viewport_ext.cx, a.viewport_ext.cy);
  if (!same(a.window_org, l.window_org)) m.w.add_point(EMR_SETWINDOWORGEX, a.window_org.x, a.window_org.y);
  if (!same(a.viewport_org, l.viewport_org))
    m.w.add_point(EMR_SETVIEWPORTORGEX, a.viewport_org.x, a.viewport_org.y);
  if (!same(a.world, l.world)) m.w.add(EmrXform{{EMR_SETWORLDTRANSFORM, sizeof(EmrXform)}, a.world});
  l.window_ext = a.window_ext;
  l.viewport_ext = a.viewport_ext;
  l.window_org = a.window_org;
  l.viewport_org = a.viewport_org;
  l.world = a.world;

  if (first || a.bk_mode != l.bk_mode) m.w.add_dword(EMR_SETBKMODE, static_cast<DWORD>(a.bk_mode));
  if (first || a.bk_color != l.bk_color) m.w.add_dword(EMR_SETBKCOLOR, a.bk_color);
  if (first || a.text_color != l.text_color) m.w.add_dword(EMR_SETTEXTCOLOR, a.text_color);
  if (first || a.rop2 != l.rop2) m.w.add_dword(EMR_SETROP2, static_cast<DWORD>(a.rop2));
  if (first || a.poly_fill_mode != l.poly_fill_mode)
    m.w.add_dword(EMR_SETPOLYFILLMODE, static_cast<DWORD>(a.poly_fill_mode));
  if (first || a.text_align != l.text_align) m.w.add_dword(EMR_SETTEXTALIGN, a.text_align);
  l.bk_mode = a.bk_mode;
  l.bk_color = a.bk_color;
  l.text_color = a.text_color;
  l.rop2 = a.rop2;
  l.poly_fill_mode = a.poly_fill_mode;
  l.text_align = a.text_align;

  select(m, a.pen, &m.pen);
  select(m, a.brush, &m.brush);
  select(m, a.font, &m.font);
  m.synced = true;
}

// Widens the header's bounds by logical points, in reference pixels.
void extend(MetaDc &m, const POINT *pts, size_t n, LONG pad) {
  Matrix t = dc_transform(m);
  for (size_t i = 0; i < n; ++i) {
    double x, y;
    t.apply(pts[i].x, pts[i].y, &x, &y);
    LONG l = static_cast<LONG>(std::floor(x)) - pad, tp = static_cast<LONG>(std::floor(y)) - pad;
    LONG r = static_cast<LONG>(std::ceil(x)) + pad, b = static_cast<LONG>(std::ceil(y)) + pad;
    if (!m.any) {
      m.bounds = RECTL{l, tp, r, b};
      m.any = true;
    } else {
      m.bounds.left = std::min(m.bounds.left, l);
      m.bounds.top = std::min(m.bounds.top, tp);
      m.bounds.right = std::max(m.bounds.right, r);
      m.bounds.bottom = std::max(m.bounds.bottom, b);
    }
  }
}

LONG pen_pad(const MetaDc &m) {
  auto &p = static_cast<const Pen &>(*m.attr.pen);
  return static_cast<LONG>(p.width / 2 + 1);
}

template <class F>
bool record(HDC hdc, BOOL *answer, F f) {
  auto m = meta_of(hdc);
  if (!m) return false;
  *answer = with_dc(hdc, FALSE, [&](Dc &) -> BOOL {
    sync(*m);
    return f(*m) ? TRUE : FALSE;
  });
  return true;
}

std::vector<POINTL> to_pointl(const POINT *pts, int count) {
  std::vector<POINTL> out(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out[static_cast<size_t>(i)] = POINTL{pts[i].x, pts[i].y};
  return out;
}

}  // namespace

namespace plat::gdi {

bool meta_line_to(HDC hdc, int x, int y, BOOL *answer) {
  return record(hdc, answer, [&](MetaDc &m) {
    if (!same(m.attr.cur_pos, m.pos)) m.w.add_point(EMR_MOVETOEX, m.attr.cur_pos.x, m.attr.cur_pos.y);
    m.w.add_point(EMR_LINETO, x, y);
    POINT ends[2] = {m.attr.cur_pos, POINT{x, y}};
    extend(m, ends, 2, pen_pad(m));
    m.attr.cur_pos = m.pos = POINT{x, y};
    return true;
  });
}

bool meta_polyline(HDC hdc, const POINT *pts, int count, BOOL *answer) {
  if (meta_of(hdc) && (!pts || count < 2)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    *answer = FALSE;
    return true;
  }
  return record(hdc, answer, [&](MetaDc &m) {
    auto p = to_pointl(pts, count);
    m.w.add_poly(EMR_POLYLINE, p.data(), static_cast<DWORD>(count));
    extend(m, pts, static_cast<size_t>(count), pen_pad(m));
    return true;
  });
}

bool meta_polygon(HDC hdc, const POINT *pts, int count, BOOL *answer) {
  if (meta_of(hdc) && (!pts || count < 2)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    *answer = FALSE;
    return true;
  }
  return record(hdc, answer, [&](MetaDc &m) {
    auto p = to_pointl(pts, count);
    m.w.add_poly(EMR_POLYGON, p.data(), static_cast<DWORD>(count));
    extend(m, pts, static_cast<size_t>(count), pen_pad(m));
    return true;
  });
}

bool meta_rectangle(HDC hdc, int l, int t, int r, int b, BOOL *answer) {
  return record(hdc, answer, [&](MetaDc &m) {
    m.w.add(EmrRect{{EMR_RECTANGLE, sizeof(EmrRect)}, {l, t, r, b}});
    POINT c[2] = {{l, t}, {r, b}};
    extend(m, c, 2, pen_pad(m));
    return true;
  });
}

bool meta_ext_text_out(HDC hdc, int x, int y, UINT options, const RECT *rect, LPCWSTR text, UINT count,
                       const INT *dx, BOOL *answer) {
  if (meta_of(hdc) && ((count > 0 && !text) || count > 0x100000)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    *answer = FALSE;
    return true;
  }
  return record(hdc, answer, [&](MetaDc &m) {
    if ((m.attr.text_align & TA_UPDATECP) && !same(m.attr.cur_pos, m.pos)) {
      m.w.add_point(EMR_MOVETOEX, m.attr.cur_pos.x, m.attr.cur_pos.y);
      m.pos = m.attr.cur_pos;
    }
    m.w.add_text(x, y, options, rect, text, count, dx);
    POINT at{x, y};
    LONG em = m.attr.font ? std::abs(static_cast<LONG>(m.attr.font->lf.lfHeight)) : 0;
    extend(m, &at, 1, 0);
    POINT far{x + static_cast<LONG>(count) * std::max<LONG>(em, 16), y + std::max<LONG>(em, 16)};
    extend(m, &far, 1, 0);
    if (rect) {
      POINT c[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
      extend(m, c, 2, 0);
    }
    return true;
  });
}

}  // namespace plat::gdi

WINGDIAPI HDC WINAPI CreateEnhMetaFileW(HDC ref, LPCWSTR file, const RECT *frame, LPCWSTR) {
  DWORD err = 0;
  if (fault_hit("CreateEnhMetaFileW", &err)) {
    SetLastError(err);
    return nullptr;
  }
  try {
    DeviceMetrics metrics;
    if (ref) {
      auto r = dc_get(ref);
      if (!r) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      std::lock_guard<std::recursive_mutex> g(r->mu);
      metrics = r->metrics();
    } else {
      HDC screen = create_display_dc();
      if (!screen) return nullptr;
      metrics = dc_get(screen)->metrics();
      DeleteDC(screen);
    }
    if (metrics.size_um_x <= 0) metrics.size_um_x = static_cast<int32_t>(int64_t{metrics.width} * 25400 / metrics.dpi_x);
    if (metrics.size_um_y <= 0) metrics.size_um_y = static_cast<int32_t>(int64_t{metrics.height} * 25400 / metrics.dpi_y);
    if (file) {
      // The file is made at once, so that a bad name fails here.
      HANDLE f = CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (f == INVALID_HANDLE_VALUE) return nullptr;
      CloseHandle(f);
    }
    auto m = std::make_shared<MetaDc>(metrics);
    if (file) m->file = file;
    if (frame) {
      if (frame->right <= frame->left || frame->bottom <= frame->top) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      m->has_frame = true;
      m->frame = RECTL{frame->left, frame->top, frame->right, frame->bottom};
    }
    dc_init_defaults(*m);
    HDC h = static_cast<HDC>(handle_insert(m));
    m->handle = h;
    return h;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

WINGDIAPI HENHMETAFILE WINAPI CloseEnhMetaFile(HDC hdc) {
  auto m = meta_of(hdc);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  try {
    std::vector<BYTE> bytes;
    {
      std::lock_guard<std::recursive_mutex> g(m->mu);
      if (m->deleted) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      const DeviceMetrics &d = m->ref;
      RECTL frame = m->frame;
      if (!m->has_frame) {
        // The drawing's extent, in 0.01 mm of the reference device; the whole device when
        // nothing was drawn.
        RECTL b = m->any ? m->bounds : RECTL{0, 0, d.width - 1, d.height - 1};
        auto hx = [&](LONG px) { return static_cast<LONG>(std::lround(double(px) * d.size_um_x / (d.width * 10.0))); };
        auto hy = [&](LONG px) { return static_cast<LONG>(std::lround(double(px) * d.size_um_y / (d.height * 10.0))); };
        frame = RECTL{hx(b.left), hy(b.top), hx(b.right + 1), hy(b.bottom + 1)};
      }
      bytes = m->w.finish(m->any ? m->bounds : RECTL{0, 0, -1, -1}, frame, SIZEL{d.width, d.height},
                          SIZEL{(d.size_um_x + 500) / 1000, (d.size_um_y + 500) / 1000},
                          SIZEL{d.size_um_x, d.size_um_y});
    }
    delete_plain_dc(*m);
    if (!m->file.empty()) {
      HANDLE f = CreateFileW(m->file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (f == INVALID_HANDLE_VALUE) return nullptr;
      DWORD written = 0;
      BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
      CloseHandle(f);
      if (!ok || written != bytes.size()) return nullptr;
    }
    return insert_metafile(std::move(bytes));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}
