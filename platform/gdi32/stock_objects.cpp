// Stock objects: the brushes, pens, fonts, palette and 1x1 monochrome bitmap every process
// shares, made once on first use and never deleted; GetStockObject.
#include <windows.h>

#include <cstring>
#include <mutex>

#include "gdi32/gdi_objects.h"

namespace plat::gdi {
namespace {

constexpr int kStockCount = kDefaultBitmapStock + 1;

std::shared_ptr<GdiObject> make_brush(UINT style, COLORREF color) {
  auto b = std::make_shared<Brush>();
  b->style = style;
  b->color = color;
  return b;
}

std::shared_ptr<GdiObject> make_pen(DWORD style, COLORREF color) {
  auto p = std::make_shared<Pen>();
  p->style = style;
  p->brush = LOGBRUSH{BS_SOLID, color, 0};
  return p;
}

// The stock fonts as logical fonts. Their faces and sizes are those of the system's raster
// screen fonts; the text area's mapper decides what they become.
struct StockFont {
  int index;
  LONG height, width, weight;
  BYTE charset, pitch_family;
  const char16_t *face;
};
constexpr BYTE kFixedModern = 0x01 | 0x30;    // FIXED_PITCH | FF_MODERN
constexpr BYTE kVariableSwiss = 0x02 | 0x20;  // VARIABLE_PITCH | FF_SWISS
constexpr BYTE kAnsi = 0, kDefault = 1, kOem = 255;
const StockFont kFonts[] = {
    {OEM_FIXED_FONT, 12, 8, 400, kOem, kFixedModern, u"Terminal"},
    {ANSI_FIXED_FONT, 12, 9, 400, kAnsi, kFixedModern, u"Courier"},
    {ANSI_VAR_FONT, 12, 9, 400, kAnsi, kVariableSwiss, u"MS Sans Serif"},
    {SYSTEM_FONT, 16, 7, 700, kAnsi, kVariableSwiss, u"System"},
    {DEVICE_DEFAULT_FONT, 16, 7, 700, kAnsi, kVariableSwiss, u"System"},
    {SYSTEM_FIXED_FONT, 15, 8, 400, kAnsi, kFixedModern, u"Fixedsys"},
    {DEFAULT_GUI_FONT, -11, 0, 400, kDefault, kVariableSwiss, u"MS Shell Dlg"},
};

std::shared_ptr<GdiObject> make_font(const StockFont &f) {
  auto o = std::make_shared<FontObj>();
  o->lf.lfHeight = f.height;
  o->lf.lfWidth = f.width;
  o->lf.lfWeight = f.weight;
  o->lf.lfCharSet = f.charset;
  o->lf.lfPitchAndFamily = f.pitch_family;
  size_t n = std::char_traits<char16_t>::length(f.face);
  std::memcpy(o->lf.lfFaceName, f.face, n * sizeof(char16_t));
  return o;
}

struct StockTable {
  std::shared_ptr<GdiObject> objs[kStockCount];
  StockTable() {
    objs[WHITE_BRUSH] = make_brush(BS_SOLID, RGB(255, 255, 255));
    objs[LTGRAY_BRUSH] = make_brush(BS_SOLID, RGB(192, 192, 192));
    objs[GRAY_BRUSH] = make_brush(BS_SOLID, RGB(128, 128, 128));
    objs[DKGRAY_BRUSH] = make_brush(BS_SOLID, RGB(64, 64, 64));
    objs[BLACK_BRUSH] = make_brush(BS_SOLID, RGB(0, 0, 0));
    objs[NULL_BRUSH] = make_brush(BS_NULL, 0);
    objs[WHITE_PEN] = make_pen(PS_SOLID, RGB(255, 255, 255));
    objs[BLACK_PEN] = make_pen(PS_SOLID, RGB(0, 0, 0));
    objs[NULL_PEN] = make_pen(PS_NULL, 0);
    for (const auto &f : kFonts) objs[f.index] = make_font(f);
    auto pal = std::make_shared<PaletteObj>();
    pal->entries = default_palette_entries();
    objs[DEFAULT_PALETTE] = pal;
    // DC_BRUSH and DC_PEN draw in the DC's own colours (SetDCBrushColor, SetDCPenColor).
    objs[DC_BRUSH] = make_brush(BS_SOLID, RGB(255, 255, 255));
    objs[DC_PEN] = make_pen(PS_SOLID, RGB(0, 0, 0));
    objs[kDefaultBitmapStock] = make_bitmap(1, 1, raster::Format::Bpp1, default_palette_for(raster::Format::Bpp1), false);
    for (auto &o : objs) {
      if (!o) continue;
      o->stock = true;
      insert_object(o);
    }
  }
};

}  // namespace

std::shared_ptr<GdiObject> stock_object(int index) {
  static StockTable *table = new StockTable();  // lives as long as the process
  if (index < 0 || index >= kStockCount) return nullptr;
  return table->objs[index];
}

}  // namespace plat::gdi

WINGDIAPI HGDIOBJ WINAPI GetStockObject(int index) {
  try {
    // The default bitmap is reached through memory DCs only.
    auto o = index == plat::gdi::kDefaultBitmapStock ? nullptr : plat::gdi::stock_object(index);
    return o ? o->handle : nullptr;
  } catch (...) {
    return nullptr;
  }
}
