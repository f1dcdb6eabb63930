// The page of a banding printer DC: every drawing operation of the page is kept (in page
// device coordinates, with its own copy of the DC state and source pixels) and, in the band
// loop of EndPage, replayed once per band: offset by the band origin the driver gave and
// clipped to the band surface, so that the driver sees in each band exactly what was drawn
// there. Each record belongs to one page: drawing made before the page has begun (inside the
// STARTPAGE document event) belongs to the page about to start.
#include <windows.h>

#include "gdi32/draw_dispatch.h"
#include "gdi32/printer_dc.h"

namespace plat::gdi {

bool make_band_target(PrinterDc &dc, const POINTL &origin, DrawTarget *t);  // draw_dispatch.cpp

bool record_page_op(PrinterDc &dc, std::function<bool(DrawTarget &)> op) {
  PageRecord &rec = dc_drawing(dc).page;
  int page = dc.in_page ? dc.page_number : dc.page_number + 1;
  if (rec.page != page) {
    rec.ops.clear();
    rec.page = page;
  }
  rec.ops.push_back(std::move(op));
  return true;
}

void replay_page_into_band(PrinterDc &dc, const POINTL &origin) {
  PageRecord &rec = dc_drawing(dc).page;
  // A page nothing was drawn on replays nothing, whatever an earlier page recorded.
  if (rec.page != dc.page_number) return;
  DrawTarget t;
  if (!make_band_target(dc, origin, &t)) return;
  for (auto &op : rec.ops) {
    try {
      op(t);
    } catch (...) {
      // One operation that runs out of memory leaves the rest of the band drawn.
    }
  }
}

}  // namespace plat::gdi
