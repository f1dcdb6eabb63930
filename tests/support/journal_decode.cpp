// The test-side journal reader (journal_decode.h), written from the journal's format.
#include "journal_decode.h"

#include <cstring>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace jnltest {
namespace {

// A bounded cursor over [pos, end) of the journal with its own little-endian reads.
struct In {
  const BYTE *base;
  size_t pos, end;
  std::string *error;
  bool ok = true;

  bool Fail(const std::string &why) {
    if (ok && error) {
      std::ostringstream m;
      m << "journal offset " << pos << ": " << why;
      *error = m.str();
    }
    ok = false;
    return false;
  }
  const BYTE *Take(size_t n, const char *what) {
    if (!ok) return nullptr;
    if (n > end - pos) {
      Fail(std::string("truncated ") + what);
      return nullptr;
    }
    const BYTE *p = base + pos;
    pos += n;
    return p;
  }
  uint32_t U(int bytes, const char *what) {
    const BYTE *p = Take(bytes, what);
    uint32_t v = 0;
    for (int i = 0; p && i < bytes; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
  }
  uint8_t U8(const char *w) { return static_cast<uint8_t>(U(1, w)); }
  uint16_t U16(const char *w) { return static_cast<uint16_t>(U(2, w)); }
  uint32_t U32(const char *w) { return U(4, w); }
  int32_t I32(const char *w) { return static_cast<int32_t>(U(4, w)); }
  RECTL Rect(const char *w) {
    RECTL r;
    r.left = I32(w);
    r.top = I32(w);
    r.right = I32(w);
    r.bottom = I32(w);
    return r;
  }
};

std::string Where(size_t at, const std::string &why) {
  std::ostringstream m;
  m << "byte " << at << ": " << why;
  return m.str();
}

}  // namespace

const std::vector<BYTE> &Bitmap::Line(int y) const {
  const bool topDown = head.lHeight < 0;
  const size_t n = rows.size();
  return rows[topDown ? static_cast<size_t>(y) : n - 1 - static_cast<size_t>(y)];
}

std::vector<POINTFIX> Path::AllPoints() const {
  std::vector<POINTFIX> all;
  for (const PathBatch &b : batches) all.insert(all.end(), b.points.begin(), b.points.end());
  return all;
}

bool DecodePackBits(const BYTE *d, size_t n, size_t *used, size_t want, std::vector<BYTE> *out) {
  size_t i = *used;
  out->clear();
  while (out->size() < want) {
    if (i >= n) return false;
    const int c = static_cast<signed char>(d[i++]);
    if (c >= 0) {
      const size_t k = static_cast<size_t>(c) + 1;
      if (k > n - i || out->size() + k > want) return false;
      out->insert(out->end(), d + i, d + i + k);
      i += k;
    } else if (c >= -127) {
      const size_t k = static_cast<size_t>(1 - c);
      if (i >= n || out->size() + k > want) return false;
      out->insert(out->end(), k, d[i++]);
    } else {
      // -128 repeats 129 times.
      if (i >= n || out->size() + 129 > want) return false;
      out->insert(out->end(), 129, d[i++]);
    }
  }
  *used = i;
  return true;
}

bool DecodeDeltas(const BYTE *d, size_t n, size_t *used, size_t want, std::vector<int8_t> *out) {
  size_t i = *used;
  out->clear();
  auto nib = [](int v) { return static_cast<int8_t>(v >= 8 ? v - 16 : v); };
  while (out->size() < want) {
    if (i >= n) return false;
    const BYTE c = d[i++];
    const size_t count = (c & 0x3F) + 1u;
    switch (c >> 6) {
      case 0:
        if (count > n - i || out->size() + count > want) return false;
        for (size_t k = 0; k < count; ++k) out->push_back(static_cast<int8_t>(d[i + k]));
        i += count;
        break;
      case 1: {
        const size_t bytes = (count + 1) / 2;
        if (bytes > n - i || out->size() + count > want) return false;
        for (size_t k = 0; k < count; ++k) out->push_back(nib((d[i + k / 2] >> (k % 2 ? 4 : 0)) & 0x0F));
        i += bytes;
        break;
      }
      case 2:
        out->push_back(nib(c & 0x0F));
        break;
      default:
        if (out->size() + count > want) return false;
        out->insert(out->end(), count, 0);
        break;
    }
  }
  *used = i;
  return true;
}

bool DecodeBitmapData(const JNLBITMAP &h, const BYTE *d, size_t n, Bitmap *out, std::string *error, bool bgr) {
  out->head = h;
  out->dataLength = static_cast<DWORD>(n);
  out->rows.clear();
  out->rle.clear();
  auto fail = [&](size_t at, const std::string &why) {
    if (error) *error = Where(at, why);
    return false;
  };
  const int bpp = h.wBpp;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return fail(0, "bits per pixel");
  if (h.wCompression != 0) {
    if ((h.wCompression == 1 && bpp != 8) || (h.wCompression == 2 && bpp != 4) || h.wCompression > 2)
      return fail(0, "compression");
    out->rle.assign(d, d + n);
    return true;
  }
  if (h.lWidth < 0 || h.lWidth > 1 << 20) return fail(0, "width");
  const long long rows = h.lHeight < 0 ? -static_cast<long long>(h.lHeight) : h.lHeight;
  if (rows > 1 << 20) return fail(0, "height");
  const size_t width = static_cast<size_t>(h.lWidth);
  const size_t rowBytes = (width * bpp + 7) / 8;
  const size_t tile = bpp == 1 ? 512 : 256;
  // Every row of every tile takes at least one byte (raw rows all of theirs): a header that
  // promises more rows than the data can hold is refused before anything is allocated.
  const unsigned long long tiles = (width + tile - 1) / tile;
  const unsigned long long least = bpp == 16 || bpp == 32 ? static_cast<unsigned long long>(rows) * rowBytes
                                                          : static_cast<unsigned long long>(rows) * tiles;
  if (least > n) return fail(0, "more rows than data");
  out->rows.assign(static_cast<size_t>(rows), std::vector<BYTE>(rowBytes, 0));
  size_t at = 0;
  for (size_t band = 0; band < static_cast<size_t>(rows); band += tile) {
    const size_t bandRows = std::min(tile, static_cast<size_t>(rows) - band);
    for (size_t tx = 0; tx < width; tx += tile) {
      const size_t pixels = std::min(tile, width - tx);
      const size_t bytes = (pixels * bpp + 7) / 8;
      const size_t start = tx * bpp / 8;
      for (size_t r = 0; r < bandRows; ++r) {
        BYTE *row = out->rows[band + r].data() + start;
        const BYTE *prev = r ? out->rows[band + r - 1].data() + start : nullptr;
        if (bpp == 16 || bpp == 32) {
          if (bytes > n - at) return fail(at, "truncated raw row");
          std::memcpy(row, d + at, bytes);
          at += bytes;
        } else if (bpp == 24) {
          std::vector<int8_t> v;
          if (!DecodeDeltas(d, n, &at, 3 * pixels, &v)) return fail(at, "bad delta row");
          int8_t last = 0;
          size_t o = 0;
          for (int plane = 0; plane < 3; ++plane) {
            const int k = bgr ? 2 - plane : plane;
            for (size_t x = 0; x < pixels; ++x) {
              const int8_t delta = static_cast<int8_t>(v[o++] + last);
              last = delta;
              row[3 * x + k] = static_cast<BYTE>((prev ? prev[3 * x + k] : 0) + delta);
            }
          }
        } else {
          std::vector<BYTE> v;
          if (!DecodePackBits(d, n, &at, bytes, &v)) return fail(at, "bad packed row");
          for (size_t k = 0; k < bytes; ++k) row[k] = static_cast<BYTE>(v[k] ^ (prev ? prev[k] : 0));
        }
      }
    }
  }
  if (at != n) return fail(at, "bytes after the last tile");
  return true;
}

bool DecodePath(const BYTE *d, size_t n, Path *out, std::string *error) {
  out->batches.clear();
  In in{d, 0, n, error};
  POINTFIX prev{0, 0};
  while (in.ok && in.pos < in.end) {
    PathBatch b;
    const BYTE head = in.U8("batch header");
    if (head & 1) {
      b.flags = in.U8("batch flags");
      if (b.flags == 0 || (b.flags & ~0x1Fu)) return in.Fail("batch flags");
    }
    const int form = (head >> 1) & 3;
    uint32_t count = head >> 3;
    if (form != 0 && count != 0) return in.Fail("count bits beside a count form");
    if (form == 1) count = in.U8("count");
    if (form == 2) count = in.U16("count");
    if (form == 3) count = in.U32("count");
    if (!in.ok) return false;
    const bool begin = (b.flags & PD_BEGINSUBPATH) != 0;
    uint64_t points;
    if (count == 0xFFFFFFFFu) {
      // A sub-path's begin point alone.
      if (!begin) return in.Fail("empty batch without a begin point");
      b.segments = 0;
      points = 1;
    } else {
      b.segments = count + 1;
      points = static_cast<uint64_t>(b.segments) * ((b.flags & PD_BEZIERS) ? 3 : 1) + (begin ? 1 : 0);
    }
    if (points > n) return in.Fail("more points than bytes");
    if (begin) prev = POINTFIX{0, 0};
    while (b.points.size() < points) {
      const BYTE g = in.U8("group header");
      if (!in.ok) return false;
      const size_t k = (g >> 3) + 1u;
      const int cls = (g >> 1) & 3;
      const bool raw = g & 1;
      if (b.points.size() + k > points) return in.Fail("group beyond the batch");
      for (size_t i = 0; i < k; ++i) {
        int32_t dx, dy;
        if (cls == 0) {
          const BYTE v = in.U8("delta");
          dx = (v & 0x0F) >= 8 ? (v & 0x0F) - 16 : (v & 0x0F);
          dy = (v >> 4) >= 8 ? (v >> 4) - 16 : (v >> 4);
        } else if (cls == 1) {
          dx = static_cast<int8_t>(in.U8("delta"));
          dy = static_cast<int8_t>(in.U8("delta"));
        } else if (cls == 2) {
          dx = static_cast<int16_t>(in.U16("delta"));
          dy = static_cast<int16_t>(in.U16("delta"));
        } else {
          dx = in.I32("delta");
          dy = in.I32("delta");
        }
        if (!in.ok) return false;
        const uint32_t mul = raw ? 1 : 16;
        prev.x = static_cast<FIX>(static_cast<uint32_t>(prev.x) + static_cast<uint32_t>(dx) * mul);
        prev.y = static_cast<FIX>(static_cast<uint32_t>(prev.y) + static_cast<uint32_t>(dy) * mul);
        b.points.push_back(prev);
      }
    }
    out->batches.push_back(std::move(b));
  }
  return in.ok;
}

const Record *Journal::At(DWORD offset) const {
  for (const Record &r : records)
    if (r.offset == offset) return &r;
  return nullptr;
}

std::vector<const Record *> Journal::OfType(BYTE type) const {
  std::vector<const Record *> v;
  for (const Record &r : records)
    if (r.type == type) v.push_back(&r);
  return v;
}

namespace {

class Reader {
 public:
  Reader(const JNLREADER &j, Journal *out, std::string *error) : j_(j), out_(out), error_(error) {}

  bool Pages() {
    for (size_t p = 0; p < out_->directory.size(); ++p) {
      const JNLPAGEENTRY &e = out_->directory[p].entry;
      In in{j_.pFile + j_.base, e.dwStart, static_cast<size_t>(e.dwStart) + e.cbPage, error_};
      bool ended = false;
      while (in.ok && in.pos < in.end) {
        if (ended) return in.Fail("record after the end of the page");
        Record r;
        r.offset = static_cast<DWORD>(in.pos);
        r.page = static_cast<int>(p + 1);
        r.type = in.U8("record type");
        if (!in.ok || !One(in, &r)) return false;
        ended = r.type == JR_ENDPAGE;
        own_[r.offset] = r.type;
        out_->records.push_back(std::move(r));
      }
      if (!in.ok) return false;
      if (!ended) return in.Fail("page without its end record");
    }
    return true;
  }

 private:
  // An id must name an earlier record of `type` (0 names nothing).
  bool Ref(In &in, DWORD id, BYTE type, const char *what) {
    if (id == 0) return true;
    auto it = own_.find(id);
    if (it == own_.end() || it->second != type) return in.Fail(std::string("id of no earlier record: ") + what);
    return true;
  }
  bool BrushRef(In &in, DWORD id) {
    if (id & JNL_SOLID_BRUSH) return (id & 0x7F000000u) == 0 || in.Fail("solid brush with bits 24 to 30");
    return Ref(in, id, JR_CREATEBRUSH, "brush");
  }
  bool OwnId(In &in, const Record &r, DWORD id) {
    return id == r.offset || in.Fail("a record's id is not its offset");
  }
  bool ClipRef(In &in, DWORD id) { return Ref(in, id, JR_CLIP, "clip"); }

  bool BitmapAt(In &in, Bitmap *b) {
    const BYTE *h = in.Take(JNLBITMAP_SIZE, "bitmap header");
    if (!h) return false;
    JnlDecodeBitmap(h, &b->head);
    if (!Ref(in, b->head.dwPalette, JR_DIBPALETTE, "palette")) return false;
    if (b->head.dwNumber >= out_->bitmapLengths.size()) return in.Fail("bitmap number outside the length table");
    if (!numbers_.insert(b->head.dwNumber).second) return in.Fail("bitmap number used twice");
    const DWORD n = out_->bitmapLengths[b->head.dwNumber];
    const size_t at = in.pos;
    const BYTE *d = in.Take(n, "bitmap data");
    if (!d) return false;
    std::string why;
    if (!DecodeBitmapData(b->head, d, n, b, &why)) {
      in.pos = at;
      return in.Fail("bitmap data: " + why);
    }
    return true;
  }

  bool PathAt(In &in, Path *p) {
    const DWORD L = in.U32("path length");
    const size_t at = in.pos;
    const BYTE *d = in.Take(L, "path bytes");
    if (!d) return false;
    std::string why;
    if (!DecodePath(d, L, p, &why)) {
      in.pos = at;
      return in.Fail("path: " + why);
    }
    return true;
  }

  bool One(In &in, Record *r) {
    switch (r->type) {
      case JR_ENDPAGE:
        return true;
      case JR_ESCAPE: {
        r->escape = in.U16("escape");
        const DWORD n = in.U32("escape length");
        const BYTE *d = in.Take(n, "escape data");
        if (d) r->data.assign(d, d + n);
        return in.ok;
      }
      case JR_STRETCHDIB: {
        const BYTE *p = in.Take(JNLBLT_SIZE, "JNLBLT");
        if (!p) return false;
        JnlDecodeBlt(p, &r->blt);
        const BYTE kind = r->blt.bFlags & 3;
        if (kind == 0) return in.Fail("blt kind 0");
        if (!ClipRef(in, r->blt.dwClip) || !BrushRef(in, r->blt.dwBrush)) return false;
        if (r->blt.bFlags & JBLT_COLORADJUST) {
          const BYTE *c = in.Take(JNLCOLORADJUST_SIZE, "colour adjustment");
          if (!c) return false;
          r->colorAdjust.assign(c, c + JNLCOLORADJUST_SIZE);
        }
        r->hasSource = (r->blt.bFlags & JBLT_SOURCE) != 0;
        r->hasMask = (r->blt.bFlags & JBLT_MASK) != 0;
        if (r->hasSource && !BitmapAt(in, &r->source)) return false;
        if (r->hasMask && !BitmapAt(in, &r->mask)) return false;
        return true;
      }
      case JR_DIBPALETTE: {
        const BYTE *p = in.Take(JNLPALETTE_HEADER_SIZE, "palette header");
        if (!p) return false;
        JNLPALETTEHEAD h;
        JnlDecodePaletteHead(p, &h);
        r->id = h.dwId;
        r->bitfields = h.dwBitfields != 0;
        if (h.dwBitfields > 1 || (r->bitfields && h.cEntries != 3)) return in.Fail("bit-field palette");
        for (WORD i = 0; i < h.cEntries && in.ok; ++i) r->entries.push_back(in.U32("palette entry"));
        return in.ok && OwnId(in, *r, r->id);
      }
      case JR_STROKEANDFILL: {
        const BYTE *p = in.Take(JNLPATH_SIZE, "JNLPATH");
        if (!p) return false;
        JnlDecodePath(p, &r->path);
        if (r->path.bFlags == 0 || r->path.bFlags > 3) return in.Fail("path flags");
        if (r->path.wFillMode > 2) return in.Fail("fill mode");
        if (!Ref(in, r->path.dwPen, JR_CREATEEXTPEN, "pen") || !BrushRef(in, r->path.dwBrush) ||
            !ClipRef(in, r->path.dwClip))
          return false;
        return PathAt(in, &r->points);
      }
      case JR_CLIP: {
        r->clipKind = in.U8("clip kind");
        r->id = in.U32("clip id");
        if (!in.ok || !OwnId(in, *r, r->id)) return false;
        if (r->clipKind == JCLIP_RECT) {
          r->rects.push_back(in.Rect("clip rectangle"));
          return in.ok;
        }
        if (r->clipKind == JCLIP_RECTS) {
          const DWORD n = in.U32("rectangle count");
          if (n > (in.end - in.pos) / 16) return in.Fail("rectangle count");
          for (DWORD i = 0; i < n; ++i) r->rects.push_back(in.Rect("clip rectangle"));
          return in.ok;
        }
        if (r->clipKind == JCLIP_PATH) return PathAt(in, &r->points);
        return in.Fail("clip kind");
      }
      case JR_CREATEBRUSH: {
        r->id = in.U32("brush id");
        r->brushKind = in.U16("brush kind");
        if (!in.ok || !OwnId(in, *r, r->id)) return false;
        if (r->brushKind == JBR_HATCH) {
          r->hatchColour = in.U32("hatch colour");
          r->backColour = in.U32("background");
          r->hatchStyle = in.U16("hatch style");
          return in.ok && (r->hatchStyle <= 5 || in.Fail("hatch style"));
        }
        if (r->brushKind == JBR_PATTERN) {
          const DWORD n = in.U32("pattern length");
          const size_t end = in.pos + n;
          if (!in.ok || n > in.end - in.pos) return in.Fail("pattern length");
          if (!BitmapAt(in, &r->pattern)) return false;
          return in.pos == end || in.Fail("pattern length disagrees with its bitmap");
        }
        return in.Fail("brush kind");
      }
      case JR_CREATEEXTPEN: {
        r->id = in.U32("pen id");
        r->penBrush = in.U32("pen brush");
        r->penStyle = in.U32("pen style");
        r->penWidth = in.I32("pen width");
        r->miter = in.U32("miter");
        const DWORD n = in.U32("style count");
        if (!in.ok || !OwnId(in, *r, r->id) || !BrushRef(in, r->penBrush)) return false;
        if (n > (in.end - in.pos) / 4) return in.Fail("style count");
        for (DWORD i = 0; i < n; ++i) r->styleEntries.push_back(in.U32("style"));
        return in.ok;
      }
      case JR_GRADIENTFILL: {
        const BYTE *p = in.Take(JNLGRADIENT_HEADER_SIZE, "gradient header");
        if (!p) return false;
        JnlDecodeGradientHead(p, &r->gradient);
        const JNLGRADIENTHEAD &g = r->gradient;
        if (g.dwMode > 2 || g.bOrigin > 1) return in.Fail("gradient mode");
        if (!ClipRef(in, g.dwClip)) return false;
        if (g.bOrigin) {
          r->origin.x = in.I32("origin");
          r->origin.y = in.I32("origin");
        }
        if (g.cVertices > (in.end - in.pos) / 16) return in.Fail("vertex count");
        for (DWORD i = 0; i < g.cVertices; ++i) {
          const BYTE *v = in.Take(JNLTRIVERTEX_SIZE, "vertex");
          if (!v) return false;
          TRIVERTEX t;
          JnlDecodeVertex(v, &t);
          r->vertices.push_back(t);
        }
        const DWORD per = g.dwMode == 2 ? 3 : 2;
        if (g.cMeshes > (in.end - in.pos) / (4 * per)) return in.Fail("mesh count");
        for (DWORD i = 0; i < g.cMeshes * per; ++i) {
          const ULONG v = in.U32("mesh");
          if (v >= g.cVertices) return in.Fail("mesh names no vertex");
          r->meshes.push_back(v);
        }
        return in.ok;
      }
      case JR_CREATEFONT: {
        const BYTE *p = in.Take(JNLFONT_SIZE, "JNLFONT");
        if (!p) return false;
        JnlDecodeFont(p, &r->font);
        const JNLFONT &f = r->font;
        if (!OwnId(in, *r, f.dwId) || !Ref(in, f.dwTrueType, JR_EMBEDDEDFONT, "embedded face")) return false;
        if (f.cchName > 31) return in.Fail("face name longer than 31");
        if (f.bDevice > 1 || f.bTransform > 1) return in.Fail("font flags");
        for (int i = 0; i < f.cchName; ++i) r->faceName.push_back(static_cast<char16_t>(in.U16("face name")));
        for (int i = 0; i < f.cSubstitutions; ++i) r->substitutions.push_back(in.U16("substitution"));
        if (f.bTransform)
          for (float &v : r->floats) {
            const uint32_t bits = in.U32("transform");
            std::memcpy(&v, &bits, 4);
          }
        return in.ok;
      }
      case JR_EXTTEXTOUT: {
        const BYTE *p = in.Take(JNLTEXT_SIZE, "JNLTEXT");
        if (!p) return false;
        JnlDecodeText(p, &r->text);
        const JNLTEXT &t = r->text;
        if (!Ref(in, t.dwFont, JR_CREATEFONT, "font") || !ClipRef(in, t.dwClip)) return false;
        if (t.bFlags & ~0x0Fu) return in.Fail("text flags");
        if (t.wAccel & ~0x1FFu) return in.Fail("accelerator bits");
        if (t.bFlags & JTXT_OPAQUE) r->opaque = in.Rect("opaque rectangle");
        if (t.dwFont) {
          if (t.cGlyphs > (in.end - in.pos) / 2) return in.Fail("glyph count");
          for (DWORD i = 0; i < t.cGlyphs; ++i) r->chars.push_back(static_cast<char16_t>(in.U16("character")));
        } else if (t.cGlyphs) {
          return in.Fail("glyphs without a font");
        }
        if (t.bFlags & JTXT_ADVANCES) {
          if (t.cGlyphs > (in.end - in.pos) / 4) return in.Fail("advance count");
          for (DWORD i = 0; i < t.cGlyphs; ++i) r->advances.push_back(in.I32("advance"));
        }
        if (t.bFlags & JTXT_CHARINC) r->charInc = in.U32("character increment");
        if (t.bFlags & JTXT_EXTRA) {
          const DWORD n = in.U32("extra count");
          if (n > (in.end - in.pos) / 16) return in.Fail("extra count");
          for (DWORD i = 0; i < n; ++i) r->extras.push_back(in.Rect("extra rectangle"));
        }
        return in.ok;
      }
      case JR_EMBEDDEDFONT: {
        r->id = in.U32("face id");
        const DWORD n = in.U32("face length");
        const BYTE one = in.U8("face marker");
        if (!in.ok || !OwnId(in, *r, r->id)) return false;
        if (n == 0 || one != 1) return in.Fail("face header");
        const BYTE *d = in.Take(n - 1, "face bytes");
        if (d) r->fontFile.assign(d, d + n - 1);
        return in.ok;
      }
      default:
        return in.Fail("unknown record type " + std::to_string(r->type));
    }
  }

  const JNLREADER &j_;
  Journal *out_;
  std::string *error_;
  std::map<DWORD, BYTE> own_;
  std::set<DWORD> numbers_;
};

}  // namespace

bool ReadJournal(const std::vector<BYTE> &file, Journal *out, std::string *error) {
  *out = Journal{};
  JNLREADER j;
  auto fail = [&](const char *what, JNLRESULT r) {
    if (error) *error = std::string(what) + " failed: " + std::to_string(static_cast<int>(r));
    return false;
  };
  JNLRESULT r = JnlOpen(file.data(), file.size(), &j);
  if (r != JNL_OK) return fail("open", r);
  if ((r = JnlReadDocHead(j, &out->head)) != JNL_OK) return fail("document header", r);
  if ((r = JnlReadDirectory(j, &out->directory)) != JNL_OK) return fail("directory", r);
  if ((r = JnlReadBitmapTable(j, &out->bitmapLengths)) != JNL_OK) return fail("bitmap table", r);
  // Pages follow each other without gaps.
  Reader reader(j, out, error);
  return reader.Pages();
}

}  // namespace jnltest
