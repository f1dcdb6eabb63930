// SetWinMetaFileBits: a Windows metafile (the 18-byte METAHEADER and its records, no
// placeable header) turned into an enhanced metafile. Every record is checked against the
// metafile's size and its own before it is read; one that does not fit fails the call.
//
// The picture's frame comes from the METAFILEPICT (anisotropic and isotropic pictures give
// their size in 0.01 mm) or is the reference device's surface. The enhanced metafile's
// device units are 0.01 mm of that reference, so the frame maps onto them exactly; the
// prologue maps the picture's window onto the frame, as an application playing the
// metafile into its picture rectangle would with its viewport.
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

struct Converter {
  Writer w;
  std::vector<bool> slots;  // the Windows metafile's object table; EMF index = slot + 1
  bool failed = false;

  static LONG s16(WORD v) { return static_cast<int16_t>(v); }
  static COLORREF color(const WORD *p) { return (DWORD{p[0]} | DWORD{p[1]} << 16) & 0x00FFFFFF; }

  // The object a create record makes takes the lowest free slot.
  DWORD take_slot() {
    size_t s = 0;
    while (s < slots.size() && slots[s]) ++s;
    if (s == slots.size()) slots.push_back(false);
    slots[s] = true;
    w.note_handles(static_cast<DWORD>(s + 1));
    return static_cast<DWORD>(s + 1);
  }
  bool slot_used(WORD s) const { return s < slots.size() && slots[s]; }

  void text(LONG x, LONG y, UINT options, const RECT *rect, const BYTE *chars, int count, const WORD *dx16) {
    std::vector<WCHAR> wide(static_cast<size_t>(count) + 1);
    int n = count ? MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char *>(chars), count, wide.data(),
                                        count + 1)
                  : 0;
    if (n < 0) n = 0;
    std::vector<INT> dx;
    if (dx16 && n == count)
      for (int i = 0; i < count; ++i) dx.push_back(s16(dx16[i]));
    w.add_text(x, y, options, rect, wide.data(), static_cast<DWORD>(n), dx.empty() ? nullptr : dx.data());
  }

  // One record: the function and its parameter words. False when the parameters are short.
  bool record(WORD fn, const WORD *p, size_t n) {
    auto need = [&](size_t k) { return n >= k; };
    switch (fn) {
      case META_SETMAPMODE:
        if (!need(1)) return false;
        w.add_dword(EMR_SETMAPMODE, p[0]);
        return true;
      case META_SETBKMODE:
        if (!need(1)) return false;
        w.add_dword(EMR_SETBKMODE, p[0]);
        return true;
      case META_SETROP2:
        if (!need(1)) return false;
        w.add_dword(EMR_SETROP2, p[0]);
        return true;
      case META_SETPOLYFILLMODE:
        if (!need(1)) return false;
        w.add_dword(EMR_SETPOLYFILLMODE, p[0]);
        return true;
      case META_SETTEXTALIGN:
        if (!need(1)) return false;
        w.add_dword(EMR_SETTEXTALIGN, p[0]);
        return true;
      case META_SETTEXTCOLOR:
      case META_SETBKCOLOR:
        if (!need(2)) return false;
        w.add_dword(fn == META_SETTEXTCOLOR ? EMR_SETTEXTCOLOR : EMR_SETBKCOLOR, color(p));
        return true;
      case META_SETWINDOWORG:
      case META_SETVIEWPORTORG:
      case META_MOVETO:
      case META_LINETO: {
        if (!need(2)) return false;
        DWORD type = fn == META_SETWINDOWORG     ? EMR_SETWINDOWORGEX
                     : fn == META_SETVIEWPORTORG ? EMR_SETVIEWPORTORGEX
                     : fn == META_MOVETO         ? EMR_MOVETOEX
                                                 : EMR_LINETO;
        w.add_point(type, s16(p[1]), s16(p[0]));
        return true;
      }
      case META_SETWINDOWEXT:
      case META_SETVIEWPORTEXT:
        if (!need(2)) return false;
        w.add_size(fn == META_SETWINDOWEXT ? EMR_SETWINDOWEXTEX : EMR_SETVIEWPORTEXTEX, s16(p[1]), s16(p[0]));
        return true;
      case META_SAVEDC:
        w.add(Emr{EMR_SAVEDC, sizeof(Emr)});
        return true;
      case META_RESTOREDC:
        if (!need(1)) return false;
        w.add_dword(EMR_RESTOREDC, static_cast<DWORD>(s16(p[0])));
        return true;
      case META_SELECTOBJECT:
        if (!need(1)) return false;
        if (slot_used(p[0])) w.add_dword(EMR_SELECTOBJECT, DWORD{p[0]} + 1);
        return true;
      case META_DELETEOBJECT:
        if (!need(1)) return false;
        if (slot_used(p[0])) {
          w.add_dword(EMR_DELETEOBJECT, DWORD{p[0]} + 1);
          slots[p[0]] = false;
        }
        return true;
      case META_CREATEPENINDIRECT: {
        if (!need(5)) return false;
        EmrCreatePen r{{EMR_CREATEPEN, sizeof r}, 0, {p[0], {s16(p[1]), 0}, color(p + 3)}};
        r.ihPen = take_slot();
        w.add(r);
        return true;
      }
      case META_CREATEBRUSHINDIRECT: {
        if (!need(4)) return false;
        EmrCreateBrush r{{EMR_CREATEBRUSHINDIRECT, sizeof r}, 0, {p[0], color(p + 1), p[3]}};
        r.ihBrush = take_slot();
        w.add(r);
        return true;
      }
      case META_CREATEFONTINDIRECT: {
        if (!need(9)) return false;
        EmrCreateFont r{};
        r.emr = Emr{EMR_EXTCREATEFONTINDIRECTW, sizeof r};
        LOGFONTW &lf = r.lf;
        lf.lfHeight = s16(p[0]);
        lf.lfWidth = s16(p[1]);
        lf.lfEscapement = s16(p[2]);
        lf.lfOrientation = s16(p[3]);
        lf.lfWeight = s16(p[4]);
        const BYTE *b = reinterpret_cast<const BYTE *>(p + 5);
        lf.lfItalic = b[0];
        lf.lfUnderline = b[1];
        lf.lfStrikeOut = b[2];
        lf.lfCharSet = b[3];
        lf.lfOutPrecision = b[4];
        lf.lfClipPrecision = b[5];
        lf.lfQuality = b[6];
        lf.lfPitchAndFamily = b[7];
        size_t face_bytes = std::min<size_t>((n - 9) * 2, LF_FACESIZE - 1);
        const BYTE *face = b + 8;
        for (size_t i = 0; i < face_bytes && face[i]; ++i) lf.lfFaceName[i] = face[i];
        r.ihFont = take_slot();
        w.add(r);
        return true;
      }
      case META_RECTANGLE: {
        if (!need(4)) return false;
        w.add(EmrRect{{EMR_RECTANGLE, sizeof(EmrRect)}, {s16(p[3]), s16(p[2]), s16(p[1]), s16(p[0])}});
        return true;
      }
      case META_POLYGON:
      case META_POLYLINE: {
        if (!need(1)) return false;
        size_t count = p[0];
        if (!need(1 + 2 * count)) return false;
        std::vector<POINTL> pts(count);
        for (size_t i = 0; i < count; ++i) pts[i] = POINTL{s16(p[1 + 2 * i]), s16(p[2 + 2 * i])};
        w.add_poly(fn == META_POLYGON ? EMR_POLYGON : EMR_POLYLINE, pts.data(), static_cast<DWORD>(count));
        return true;
      }
      case META_TEXTOUT: {
        if (!need(1)) return false;
        size_t count = p[0], words = (count + 1) / 2;
        if (!need(1 + words + 2)) return false;
        text(s16(p[2 + words]), s16(p[1 + words]), 0, nullptr, reinterpret_cast<const BYTE *>(p + 1),
             static_cast<int>(count), nullptr);
        return true;
      }
      case META_EXTTEXTOUT: {
        if (!need(4)) return false;
        LONG y = s16(p[0]), x = s16(p[1]);
        size_t count = p[2];
        UINT options = p[3];
        size_t at = 4;
        RECT rc{}, *prc = nullptr;
        if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
          if (!need(at + 4)) return false;
          rc = RECT{s16(p[at]), s16(p[at + 1]), s16(p[at + 2]), s16(p[at + 3])};
          prc = &rc;
          at += 4;
        }
        size_t words = (count + 1) / 2;
        if (!need(at + words)) return false;
        const BYTE *chars = reinterpret_cast<const BYTE *>(p + at);
        at += words;
        const WORD *dx = n >= at + count && count ? p + at : nullptr;
        text(x, y, options, prc, chars, static_cast<int>(count), dx);
        return true;
      }
      default:
        return true;  // drawing this layer does not convert is left out of the picture
    }
  }
};

SIZEL reference_mm(HDC ref) {
  HDC dc = ref ? ref : create_display_dc();
  SIZEL mm{GetDeviceCaps(dc, HORZSIZE), GetDeviceCaps(dc, VERTSIZE)};
  if (!ref && dc) DeleteDC(dc);
  if (mm.cx <= 0 || mm.cy <= 0) mm = SIZEL{271, 203};
  return mm;
}

}  // namespace

WINGDIAPI HENHMETAFILE WINAPI SetWinMetaFileBits(UINT size, const BYTE *data, HDC ref, const METAFILEPICT *pict) {
  DWORD err = 0;
  if (fault_hit("SetWinMetaFileBits", &err)) {
    SetLastError(err);
    return nullptr;
  }
  if (!data || size < 18) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (ref && !dc_get(ref)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  WORD type = read_as<WORD>(data), header_words = read_as<WORD>(data + 2), version = read_as<WORD>(data + 4);
  DWORD total_words = read_as<DWORD>(data + 6);
  if ((type != 1 && type != 2) || header_words != 9 || (version != 0x100 && version != 0x300) ||
      uint64_t{total_words} * 2 > size || total_words < 9 + 3) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  try {
    SIZEL mm = reference_mm(ref);
    RECTL frame{0, 0, mm.cx * 100, mm.cy * 100};
    bool scalable = pict && (pict->mm == MM_ANISOTROPIC || pict->mm == MM_ISOTROPIC);
    if (scalable && pict->xExt > 0 && pict->yExt > 0) frame = RECTL{0, 0, pict->xExt, pict->yExt};

    Converter c;
    if (scalable) {
      c.w.add_dword(EMR_SETMAPMODE, static_cast<DWORD>(pict->mm));
      c.w.add_size(EMR_SETVIEWPORTEXTEX, frame.right, frame.bottom);
      c.w.add_point(EMR_SETVIEWPORTORGEX, 0, 0);
    }
    // Records: size in words (at least 3), function, parameters.
    const size_t end = size_t{total_words} * 2;
    size_t off = 18;
    bool eof = false;
    std::vector<WORD> params;
    while (!eof) {
      if (end - off < 6) break;
      DWORD words = read_as<DWORD>(data + off);
      WORD fn = read_as<WORD>(data + off + 4);
      if (words < 3 || uint64_t{words} * 2 > end - off) break;
      size_t n = words - 3;
      params.resize(n + 1);
      if (n) std::memcpy(params.data(), data + off + 6, n * 2);
      if (fn == META_EOF) {
        eof = true;
        break;
      }
      if (!c.record(fn, params.data(), n)) break;
      off += size_t{words} * 2;
    }
    if (!eof) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    RECTL bounds{0, 0, frame.right - 1, frame.bottom - 1};
    std::vector<BYTE> bytes = c.w.finish(bounds, frame, SIZEL{mm.cx * 100, mm.cy * 100}, mm,
                                         SIZEL{mm.cx * 1000, mm.cy * 1000});
    return insert_metafile(std::move(bytes));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}
