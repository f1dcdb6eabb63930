// Turning GDI drawing into DDI calls: the operations a drawing call becomes, in device terms
// (a path to stroke or fill, a blit, a stretch, a gradient ...), with everything they need
// copied from the DC state at the time of the call (pen, brush, colours, mix, clip, source
// pixels), so that a banding page can keep them and replay them per band; and their
// execution on a target: a memory DC's bitmap, or a printer DC's surface, through the hooks
// the driver named in EngAssociateSurface and within its DEVINFO caps, falling back to the
// engine when a hook is missing or refuses, as the system's engine does.
//
// Fallback chains (each step taken only when the previous one is unhooked or answers FALSE):
// - fill:   DrvFillPath (Béziers kept with GCAPS_BEZIERS; retried flattened) -> DrvPaint
//           with the path's region as the clip -> DrvBitBlt with the brush over that region
//           -> the engine.
// - stroke: DrvLineTo (LineTo of a solid cosmetic pen, HOOK_LINETO) -> DrvStrokePath (wide
//           geometric pens only with GCAPS_GEOMETRICWIDE; retried flattened) -> geometric
//           pens widened and sent down the fill chain, cosmetic pens drawn by the engine.
// - stroke and fill: DrvStrokeAndFillPath -> the fill chain, then the stroke chain.
// - paint (region fills): DrvPaint (HOOK_PAINT) -> DrvBitBlt -> DrvFillPath of the region's
//   outline -> the engine.
// - blits: DrvCopyBits for plain copies with HOOK_COPYBITS, DrvBitBlt, DrvStretchBlt and
//   DrvStretchBltROP, DrvPlgBlt, DrvTransparentBlt, DrvAlphaBlend, DrvGradientFill each
//   when hooked -> the engine.
// "The engine" draws into the surface's bits. A device surface has no bits: there the engine
// renders the operation into a temporary bitmap of its bounds and hands the pixels the
// operation painted to DrvCopyBits (or DrvBitBlt) with the painted area as a complex clip;
// operations that combine with the target's pixels (XOR mixes, blending) see white paper
// there. A device surface without either hook cannot be drawn on by the engine: the call
// fails with ERROR_NOT_SUPPORTED.
//
// For the text area: ExtTextOutW builds its own operation as a function of a DrawTarget and
// hands it to submit(); on a banding surface it is recorded and replayed once per band with
// the target's offset and band clip applied the same way (target_clip, target_point).
#pragma once

#include <winddi.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/ddi_objects.h"
#include "gdi32/dc_state.h"
#include "raster/path.h"
#include "raster/region.h"
#include "raster/surface.h"

namespace plat::gdi {

struct PrinterDc;

// Where an operation draws.
struct DrawTarget {
  Dc *dc = nullptr;
  PrinterDc *printer = nullptr;  // printer DCs: hooks are dispatched through its driver
  SURFOBJ *so = nullptr;         // the surface handed to the hooks
  bool has_bits = false;         // the engine can draw into `bits`
  raster::Surface bits;
  raster::Surface layout;        // the colour model: palette or masks that colours map through
  std::shared_ptr<std::vector<raster::Rgb>> layout_palette;
  FLONG hooks = 0;
  FLONG gcaps = 0;
  raster::Point offset;          // page coordinates minus offset = target pixels (band origin)
  raster::Rect area;             // the target's pixels (the band)
  engine::StyleStep style_step;  // a printer's GDIINFO style step; the display's otherwise
};

// The page clip of an operation moved onto the target (offset, then limited to its area).
raster::Region target_clip(const DrawTarget &t, const raster::Region &page_clip);
inline raster::Point target_point(const DrawTarget &t, raster::Point p) {
  return raster::Point{p.x - t.offset.x, p.y - t.offset.y};
}
// A colour in the target's terms (nearest entry for indexed targets).
ULONG target_color(const DrawTarget &t, COLORREF c);

// Runs an operation now, or records it when the DC's surface is banding.
bool submit(Dc &dc, std::function<bool(DrawTarget &)> op);
// The target of a DC for immediate drawing; false (last error set) when it has none.
bool make_target(Dc &dc, DrawTarget *t);

// ---- What operations carry ----

// A brush as the DC had it: kind, colours, pattern. A null spec draws nothing.
struct BrushSpec {
  bool null = true;
  UINT style = BS_SOLID;
  COLORREF color = 0;
  ULONG hatch = 0;
  std::shared_ptr<const raster::Bitmap> pattern;
  bool mono = false;          // a monochrome pattern drawn in text and background colours
  COLORREF text = 0, bk = 0;  // the DC's colours at the call
  bool opaque = true;         // background mode OPAQUE: hatch gaps are painted
  bool dither = true;         // false for pens: colours map to the nearest device colour
  std::shared_ptr<const Brush> source;  // the GDI brush, for its realisation cache
};
BrushSpec brush_spec(const Dc &dc, const std::shared_ptr<Brush> &b);
BrushSpec solid_spec(const Dc &dc, COLORREF c);

// A pen as the DC had it, with the world-to-device transform's linear part.
struct PenSpec {
  bool null = true;
  bool geometric = false;
  double width = 1;           // world units (geometric)
  DWORD dash = PS_SOLID, cap = PS_ENDCAP_ROUND, join = PS_JOIN_ROUND;
  FLOAT miter = 10;
  std::vector<FLOAT> user;    // PS_USERSTYLE lengths
  BrushSpec brush;
  Matrix linear;
};
PenSpec pen_spec(const Dc &dc);

struct PathOp {
  enum Kind { Stroke, Fill, StrokeAndFill } kind = Stroke;
  raster::Path path;          // page device coordinates, 28.4
  PenSpec pen;
  BrushSpec brush;
  int rop2 = R2_COPYPEN;
  int fill_mode = ALTERNATE;
  raster::Point brush_org;
  raster::Region clip;
  bool line_to = false;       // one LineTo: DrvLineTo may take it
};

struct PaintOp {              // a region filled with a brush (FillRgn, PaintRgn, InvertRgn)
  raster::Region area;
  BrushSpec brush;
  int rop2 = R2_COPYPEN;
  raster::Point brush_org;
  raster::Region clip;
};

// Source pixels of a blit, copied when the call was made.
struct SourceSpec {
  std::shared_ptr<raster::Bitmap> bits;
  bool mono_ddb = false;       // a monochrome device bitmap: 0 is the text colour, 1 the background
  COLORREF text = 0, bk = 0;   // the target DC's colours: a monochrome source's 0 and 1 bits
  COLORREF src_bk = 0xFFFFFF;  // the source DC's background: white when going to monochrome
  raster::Point origin;        // source pixel of the target rectangle's corner
};
// The source of a blit from a memory DC: rows [y0, y1) of its bitmap, the colours of both DCs.
bool source_from_dc(const Dc &dst, Dc &src, int32_t y0, int32_t y1, SourceSpec *out);
// Copies rows [y0, y1) of a surface (its palette and masks with it).
std::shared_ptr<raster::Bitmap> copy_rows(const raster::Surface &s, int32_t y0, int32_t y1);

struct BlitOp {
  raster::Rect dst;
  SourceSpec src;               // src.bits null: no source
  std::shared_ptr<raster::Bitmap> mask;
  raster::Point mask_origin;
  BrushSpec brush;
  raster::Point brush_org;
  uint32_t rop4 = 0xCCCC;
  raster::Region clip;
};

struct StretchOp {
  int32_t dx = 0, dy = 0, dcx = 0, dcy = 0;  // signed extents mirror
  SourceSpec src;
  int32_t sx = 0, sy = 0, scx = 0, scy = 0;
  std::shared_ptr<raster::Bitmap> mask;
  raster::Point mask_origin;
  int mode = BLACKONWHITE;
  BrushSpec brush;
  raster::Point brush_org;
  uint32_t rop4 = 0xCCCC;
  raster::Region clip;
  COLORADJUSTMENT color_adjust{};  // the DC's when the operation was made
};

struct PlgOp {
  raster::PointFix pts[3];
  SourceSpec src;
  raster::Rect src_rect;
  std::shared_ptr<raster::Bitmap> mask;
  raster::Point mask_origin;
  raster::Region clip;
  COLORADJUSTMENT color_adjust{};
};

struct TransparentOp {
  raster::Rect dst, src_rect;
  SourceSpec src;
  COLORREF key = 0;
  raster::Region clip;
};

struct AlphaOp {
  raster::Rect dst, src_rect;
  SourceSpec src;
  BLENDFUNCTION fn{};
  raster::Region clip;
};

struct GradientOp {
  std::vector<TRIVERTEX> vertices;  // device coordinates
  std::vector<ULONG> mesh;          // the mesh records as ULONGs
  ULONG mode = GRADIENT_FILL_RECT_H;
  raster::Region clip;
};

bool exec(DrawTarget &t, const PathOp &op);
bool exec(DrawTarget &t, const PaintOp &op);
bool exec(DrawTarget &t, const BlitOp &op);
bool exec(DrawTarget &t, const StretchOp &op);
bool exec(DrawTarget &t, const PlgOp &op);
bool exec(DrawTarget &t, const TransparentOp &op);
bool exec(DrawTarget &t, const AlphaOp &op);
bool exec(DrawTarget &t, const GradientOp &op);

// DDI objects for operations built elsewhere (text): a CLIPOBJ of the page clip on the
// target for drawing bounded by `op` (target pixels; false when nothing is visible; `paint`
// for clips that are the painted area, never DC_TRIVIAL), and a BRUSHOBJ of a brush on the
// target, realised through the driver and cached per DC like every drawing brush.
bool target_clipobj(const DrawTarget &t, const raster::Region &page_clip, const raster::Rect &op,
                    engine::EngClip *out, bool paint = false);
std::unique_ptr<engine::EngBrush> target_brush(DrawTarget &t, const BrushSpec &s);

template <class Op>
bool submit_op(Dc &dc, Op op) {
  auto shared = std::make_shared<const Op>(std::move(op));
  return submit(dc, [shared](DrawTarget &t) { return exec(t, *shared); });
}

// ---- Per-DC state of the drawing area ----

struct DcPath {
  bool open = false;      // between BeginPath and EndPath
  bool closed = false;    // EndPath done: a path waits to be used
  raster::Path path;      // device coordinates
  bool fig_open = false;  // the last figure takes more segments
  raster::PointFix pos;   // the path's current point
};

// Lines and shapes: added to the DC's open path bracket, or drawn with the DC's pen and
// brush. `continues` joins the first figure to the path's open figure when it starts at
// the current point (LineTo, PolylineTo, PolyBezierTo, ArcTo, PolyDraw).
bool draw_or_add(Dc &dc, const raster::Path &shape, PathOp::Kind kind, bool continues = false,
                 bool line_to = false);
// The operation a path becomes with the DC's pen, brush, mix, fill mode and clip.
PathOp path_op(const Dc &dc, raster::Path path, PathOp::Kind kind);
// A logical point in 28.4 device coordinates.
raster::PointFix dev_fix(const Dc &dc, double x, double y);

struct BrushRealization {
  std::weak_ptr<const Brush> brush;
  const void *key = nullptr;  // the brush object, or null for colours made on the fly
  COLORREF text = 0, bk = 0;
  HSURF target = nullptr;  // the surface and PDEV realised for
  DHPDEV pdev = nullptr;
  UINT style = 0;
  COLORREF color = 0;
  ULONG hatch = 0;
  std::shared_ptr<engine::Realization> real;
};

struct PageRecord {
  std::vector<std::function<bool(DrawTarget &)>> ops;
  int page = -1;  // the DC's page number the operations belong to
};

struct DcDrawing {
  DcPath path;
  std::vector<BrushRealization> realizations;
  PageRecord page;
};
DcDrawing &dc_drawing(Dc &dc);

}  // namespace plat::gdi
