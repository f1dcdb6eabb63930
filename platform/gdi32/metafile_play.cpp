// Enhanced-metafile playback: PlayEnhMetaFile, EnumEnhMetaFile and PlayEnhMetaFileRecord.
// Every record becomes the ordinary GDI call on the target DC (objects created, selected and
// deleted, lines, polygons, rectangles, text one call per record), so a printer DC's driver
// sees plain drawing.
//
// The picture's own mapping (map mode, window and viewport, world transform, SaveDC levels)
// is kept on a scratch DC that has the metafile's reference device; it maps the records'
// logical units to reference pixels. The frame (in reference pixels) is then mapped onto
// the caller's rectangle, and the result composed with the target's world transform becomes
// the target's world transform for the playback, in the advanced graphics mode. The
// target's own page mapping stays as the caller set it, and SaveDC/RestoreDC around the
// playback give the target back its state and objects.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "core/faults.h"
#include "gdi32/dc_state.h"
#include "gdi32/metafile_format.h"

using namespace plat;
using namespace plat::gdi;
using namespace plat::gdi::emf;

namespace {

// The scratch DC of the picture's mapping: the reference device of the metafile.
struct ReferenceDc : Dc {
  explicit ReferenceDc(const DeviceMetrics &m) : Dc(DcType::Display), ref(m) {}
  DeviceMetrics metrics() const override { return ref; }
  raster::Rect device_rect() const override { return raster::Rect{0, 0, ref.width, ref.height}; }
  DeviceMetrics ref;
};

struct Playback {
  HDC target = nullptr;
  HDC scratch = nullptr;
  std::shared_ptr<Dc> scratch_dc;
  Matrix frame_to_target;  // reference pixels to the target's logical units
  Matrix target_world;
  std::vector<HGDIOBJ> objects;  // the handle table; entry 0 is the metafile
  std::vector<HGDIOBJ> deferred;  // deleted while selected: deleted after the playback
  int depth = 0;                  // SaveDC levels the picture opened
  bool ok = true;
};

// The playbacks running on this thread, innermost last (PlayEnhMetaFileRecord finds its own).
thread_local std::vector<Playback *> t_active;

Playback *active_for(HDC dc) {
  for (auto it = t_active.rbegin(); it != t_active.rend(); ++it)
    if ((*it)->target == dc) return *it;
  return nullptr;
}

bool apply_mapping(Playback &pb) {
  Matrix picture = with_dc(pb.scratch, Matrix{}, [](Dc &d) { return dc_transform(d); });
  Matrix m = picture.followed_by(pb.frame_to_target).followed_by(pb.target_world);
  XFORM x = m.to_xform();
  return SetWorldTransform(pb.target, &x) != FALSE;
}

HGDIOBJ object_at(const Playback &pb, DWORD index) {
  if (index & ENHMETA_STOCK_OBJECT) return GetStockObject(static_cast<int>(index & ~ENHMETA_STOCK_OBJECT));
  if (index == 0 || index >= pb.objects.size()) return nullptr;
  return pb.objects[index];
}

// A create record's slot must be a free entry of the table.
bool store_object(Playback &pb, DWORD index, HGDIOBJ obj) {
  if (!obj) return false;
  if (index == 0 || index >= pb.objects.size() || pb.objects[index]) {
    DeleteObject(obj);
    return false;
  }
  pb.objects[index] = obj;
  return true;
}

void delete_object(Playback &pb, DWORD index) {
  if (index == 0 || index >= pb.objects.size() || !pb.objects[index]) return;
  HGDIOBJ h = pb.objects[index];
  pb.objects[index] = nullptr;
  // A selected object stays in use until the picture selects another or the playback ends.
  if (!DeleteObject(h)) pb.deferred.push_back(h);
}

std::vector<POINT> points_of(const BYTE *rec) {
  DWORD n = read_as<DWORD>(rec + offsetof(EmrPoly, cptl));
  std::vector<POINT> pts(n);
  for (DWORD i = 0; i < n; ++i) {
    POINTL p = read_as<POINTL>(rec + sizeof(EmrPoly) + i * sizeof(POINTL));
    pts[i] = POINT{p.x, p.y};
  }
  return pts;
}

// Plays one record that has been checked; false when its GDI call failed.
bool play_record(Playback &pb, const BYTE *rec) {
  const DWORD type = read_as<DWORD>(rec);
  HDC dc = pb.target;
  auto dword = [&] { return read_as<DWORD>(rec + 8); };
  auto point = [&] { return read_as<POINTL>(rec + 8); };
  switch (type) {
    case EMR_HEADER:
    case EMR_EOF: return true;
    case EMR_SETMAPMODE: return SetMapMode(pb.scratch, static_cast<int>(dword())) != 0 && apply_mapping(pb);
    case EMR_SETWINDOWEXTEX: {
      SIZEL s = read_as<SIZEL>(rec + 8);
      return SetWindowExtEx(pb.scratch, s.cx, s.cy, nullptr) && apply_mapping(pb);
    }
    case EMR_SETVIEWPORTEXTEX: {
      SIZEL s = read_as<SIZEL>(rec + 8);
      return SetViewportExtEx(pb.scratch, s.cx, s.cy, nullptr) && apply_mapping(pb);
    }
    case EMR_SETWINDOWORGEX: return SetWindowOrgEx(pb.scratch, point().x, point().y, nullptr) && apply_mapping(pb);
    case EMR_SETVIEWPORTORGEX:
      return SetViewportOrgEx(pb.scratch, point().x, point().y, nullptr) && apply_mapping(pb);
    case EMR_SETWORLDTRANSFORM: {
      XFORM x = read_as<XFORM>(rec + 8);
      return SetWorldTransform(pb.scratch, &x) && apply_mapping(pb);
    }
    case EMR_SETBKMODE: return SetBkMode(dc, static_cast<int>(dword())) != 0;
    case EMR_SETPOLYFILLMODE: return SetPolyFillMode(dc, static_cast<int>(dword())) != 0;
    case EMR_SETROP2: return SetROP2(dc, static_cast<int>(dword())) != 0;
    case EMR_SETTEXTALIGN: return SetTextAlign(dc, dword()) != GDI_ERROR;
    case EMR_SETTEXTCOLOR: return SetTextColor(dc, dword()) != CLR_INVALID;
    case EMR_SETBKCOLOR: return SetBkColor(dc, dword()) != CLR_INVALID;
    case EMR_SAVEDC:
      if (!SaveDC(dc) || !SaveDC(pb.scratch)) return false;
      ++pb.depth;
      return true;
    case EMR_RESTOREDC: {
      LONG rel = static_cast<LONG>(dword());
      // Only levels the picture saved itself, counted back from the newest.
      if (rel >= 0 || -rel > pb.depth) return false;
      if (!RestoreDC(dc, rel) || !RestoreDC(pb.scratch, rel)) return false;
      pb.depth += rel;
      return apply_mapping(pb);
    }
    case EMR_SELECTOBJECT: {
      HGDIOBJ h = object_at(pb, dword());
      if (!h || !SelectObject(dc, h)) return false;
      // Objects deleted while selected go once nothing holds them.
      for (auto it = pb.deferred.begin(); it != pb.deferred.end();)
        it = DeleteObject(*it) ? pb.deferred.erase(it) : it + 1;
      return true;
    }
    case EMR_DELETEOBJECT: delete_object(pb, dword()); return true;
    case EMR_CREATEPEN: {
      EmrCreatePen r = read_as<EmrCreatePen>(rec);
      return store_object(pb, r.ihPen, CreatePenIndirect(&r.lopn));
    }
    case EMR_CREATEBRUSHINDIRECT: {
      EmrCreateBrush r = read_as<EmrCreateBrush>(rec);
      if (r.lb.lbStyle != BS_SOLID && r.lb.lbStyle != BS_NULL && r.lb.lbStyle != BS_HATCHED) return false;
      LOGBRUSH lb{r.lb.lbStyle, r.lb.lbColor, r.lb.lbHatch};
      return store_object(pb, r.ihBrush, CreateBrushIndirect(&lb));
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
      EmrCreateFont r = read_as<EmrCreateFont>(rec);
      r.lf.lfFaceName[LF_FACESIZE - 1] = 0;
      return store_object(pb, r.ihFont, CreateFontIndirectW(&r.lf));
    }
    case EMR_MOVETOEX: return MoveToEx(dc, point().x, point().y, nullptr) != FALSE;
    case EMR_LINETO: return LineTo(dc, point().x, point().y) != FALSE;
    case EMR_RECTANGLE: {
      RECTL r = read_as<RECTL>(rec + 8);
      return Rectangle(dc, r.left, r.top, r.right, r.bottom) != FALSE;
    }
    case EMR_POLYGON:
    case EMR_POLYLINE: {
      std::vector<POINT> pts = points_of(rec);
      if (pts.size() > 0x7FFFFFFF) return false;
      int n = static_cast<int>(pts.size());
      return (type == EMR_POLYGON ? Polygon(dc, pts.data(), n) : Polyline(dc, pts.data(), n)) != FALSE;
    }
    case EMR_EXTTEXTOUTW: {
      EmrText t = read_as<EmrText>(rec + offsetof(EmrExtTextOutW, emrtext));
      std::vector<WCHAR> text(t.nChars + 1, 0);
      if (t.nChars) std::memcpy(text.data(), rec + t.offString, size_t{t.nChars} * 2);
      std::vector<INT> dx;
      if (t.offDx && t.nChars) {
        dx.resize(t.nChars);
        std::memcpy(dx.data(), rec + t.offDx, size_t{t.nChars} * 4);
      }
      RECT rc{t.rcl.left, t.rcl.top, t.rcl.right, t.rcl.bottom};
      const RECT *prc = (t.fOptions & (ETO_OPAQUE | ETO_CLIPPED)) ? &rc : nullptr;
      return ExtTextOutW(dc, t.ptlReference.x, t.ptlReference.y, t.fOptions, prc, text.data(), t.nChars,
                         dx.empty() ? nullptr : dx.data()) != FALSE;
    }
    default: return true;  // records this layer does not draw are passed over
  }
}

DeviceMetrics reference_of(const ENHMETAHEADER &h) {
  DeviceMetrics m;
  m.width = h.szlDevice.cx;
  m.height = h.szlDevice.cy;
  m.size_um_x = h.szlMicrometers.cx > 0 ? h.szlMicrometers.cx : h.szlMillimeters.cx * 1000;
  m.size_um_y = h.szlMicrometers.cy > 0 ? h.szlMicrometers.cy : h.szlMillimeters.cy * 1000;
  m.dpi_x = m.size_um_x > 0 ? static_cast<int32_t>(int64_t{m.width} * 25400 / m.size_um_x) : 96;
  m.dpi_y = m.size_um_y > 0 ? static_cast<int32_t>(int64_t{m.height} * 25400 / m.size_um_y) : 96;
  return m;
}

// Runs a playback (target and rect given) or an enumeration (callback given), or both.
BOOL run(HDC target, const std::shared_ptr<EnhMetaFile> &mf, const RECT *rect, ENHMFENUMPROC proc, void *data) {
  ENHMETAHEADER h = mf->header();
  Playback pb;
  pb.target = target;
  pb.objects.assign(h.nHandles, nullptr);
  pb.objects[0] = nullptr;
  bool playing = target != nullptr;
  int saved = 0;
  if (playing) {
    DeviceMetrics ref = reference_of(h);
    if (ref.width <= 0 || ref.height <= 0 || ref.size_um_x <= 0 || ref.size_um_y <= 0) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    // The frame in reference pixels onto the rectangle.
    double px_x = double(ref.width) * 10 / ref.size_um_x, px_y = double(ref.height) * 10 / ref.size_um_y;
    double fx0 = h.rclFrame.left * px_x, fx1 = h.rclFrame.right * px_x;
    double fy0 = h.rclFrame.top * px_y, fy1 = h.rclFrame.bottom * px_y;
    double sx = fx1 != fx0 ? (rect->right - rect->left) / (fx1 - fx0) : 1;
    double sy = fy1 != fy0 ? (rect->bottom - rect->top) / (fy1 - fy0) : 1;
    pb.frame_to_target = Matrix{sx, 0, 0, sy, rect->left - fx0 * sx, rect->top - fy0 * sy};
    XFORM w{};
    if (!GetWorldTransform(target, &w)) return FALSE;
    pb.target_world = Matrix::from(w);

    auto scratch = std::make_shared<ReferenceDc>(ref);
    dc_init_defaults(*scratch);
    pb.scratch = static_cast<HDC>(handle_insert(scratch));
    scratch->handle = pb.scratch;
    pb.scratch_dc = scratch;
    SetGraphicsMode(pb.scratch, GM_ADVANCED);

    saved = SaveDC(target);
    if (!saved || !SetGraphicsMode(target, GM_ADVANCED) || !apply_mapping(pb)) {
      if (saved) RestoreDC(target, saved);
      delete_plain_dc(*scratch);
      return FALSE;
    }
  }
  t_active.push_back(&pb);
  BOOL answer = TRUE;
  const BYTE *bytes = mf->bytes.data();
  DWORD nbytes = static_cast<DWORD>(mf->bytes.size());
  for (DWORD off = 0; off < nbytes;) {
    DWORD type = read_as<DWORD>(bytes + off), size = read_as<DWORD>(bytes + off + 4);
    if (proc) {
      auto *table = reinterpret_cast<HANDLETABLE *>(pb.objects.data());
      if (!proc(target, table, reinterpret_cast<const ENHMETARECORD *>(bytes + off), static_cast<int>(h.nHandles),
                reinterpret_cast<LPARAM>(data))) {
        answer = FALSE;
        break;
      }
    } else if (!play_record(pb, bytes + off)) {
      pb.ok = false;  // the picture plays on; the answer tells a record failed
    }
    if (type == EMR_EOF) break;
    off += size;
  }
  t_active.pop_back();
  if (playing) {
    RestoreDC(target, saved);
    delete_plain_dc(*pb.scratch_dc);
  }
  for (HGDIOBJ o : pb.objects)
    if (o) DeleteObject(o);
  for (HGDIOBJ o : pb.deferred) DeleteObject(o);
  if (!proc && !pb.ok) answer = FALSE;
  return answer;
}

}  // namespace

WINGDIAPI BOOL WINAPI PlayEnhMetaFile(HDC dc, HENHMETAFILE h, const RECT *rect) {
  auto mf = metafile_get(h);
  if (!mf) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!dc_get(dc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  try {
    return run(dc, mf, rect, nullptr, nullptr);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

WINGDIAPI BOOL WINAPI EnumEnhMetaFile(HDC dc, HENHMETAFILE h, ENHMFENUMPROC proc, LPVOID data, const RECT *rect) {
  auto mf = metafile_get(h);
  if (!mf) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!proc || (dc && !rect)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (dc && !dc_get(dc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  try {
    return run(dc, mf, rect, proc, data);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

WINGDIAPI BOOL WINAPI PlayEnhMetaFileRecord(HDC dc, LPHANDLETABLE, const ENHMETARECORD *record, UINT) {
  Playback *pb = active_for(dc);
  if (!pb || !record) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const BYTE *rec = reinterpret_cast<const BYTE *>(record);
  if (!valid_record(rec, read_as<DWORD>(rec + 4))) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  try {
    return play_record(*pb, rec) ? TRUE : FALSE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
