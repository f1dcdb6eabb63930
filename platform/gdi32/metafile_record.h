// Recording into an enhanced metafile: the metafile DC CreateEnhMetaFileW makes. Its state
// calls (mapping, colours, modes, SelectObject, MoveToEx) work as on any DC; the drawing
// calls below are recorded instead of drawn, each preceded by the records of whatever state
// changed since the last one (objects are created in the metafile when first selected and
// deleted from it once the application has deleted them).
//
// Contract for the drawing entry points: each calls its meta_* function first and returns
// *answer when it answers true (the DC is a metafile DC), e.g.
//   BOOL r; if (meta_rectangle(hdc, l, t, r_, b, &r)) return r;
#pragma once

#include <windows.h>

namespace plat::gdi {

bool meta_line_to(HDC dc, int x, int y, BOOL *answer);
bool meta_polyline(HDC dc, const POINT *pts, int count, BOOL *answer);
bool meta_polygon(HDC dc, const POINT *pts, int count, BOOL *answer);
bool meta_rectangle(HDC dc, int left, int top, int right, int bottom, BOOL *answer);
bool meta_ext_text_out(HDC dc, int x, int y, UINT options, const RECT *rect, LPCWSTR text, UINT count,
                       const INT *dx, BOOL *answer);

}  // namespace plat::gdi
