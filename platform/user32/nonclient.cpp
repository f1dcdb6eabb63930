// The non-client look, one flat style drawn by the layer from the fixed metrics: the frame
// (one-pixel border, dialog frame or sizing frame), client edges, the caption bar with the
// window text, the system-menu box and the close box, the menu bar and scroll-bar areas.
#include <windows.h>

#include "user32/ctl_common.h"
#include "user32/wm.h"

using namespace plat;
using namespace plat::ui;

namespace {

void fill(HDC dc, RECT r, int color) { FillRect(dc, &r, GetSysColorBrush(color)); }

void frame_rect(HDC dc, RECT r, int color) { FrameRect(dc, &r, GetSysColorBrush(color)); }

}  // namespace

namespace plat::ui {

// Copies what it needs under the lock, then draws without it, working inward: r shrinks past each
// part drawn, so the order of the steps decides where the next one lands. The caller must not hold
// the lock.
void draw_nonclient(HWND hwnd) {
  DWORD style, ex;
  RECT wr, cr;
  bool active, menu;
  std::u16string text;
  {
    Lock lk(wm_mutex());
    auto w = window_locked(hwnd);
    if (!w) return;
    style = w->style;
    ex = w->ex_style;
    wr = window_rect_screen(w.get());
    cr = client_rect_screen(w.get());
    Queue *q = queue_of_locked(w->thread);
    // A child counts as active when its top-level window is the active one of the owning thread's
    // queue.
    active = q && q->active == top_level_of(w.get())->handle;
    // For a window that is not a child, a non-zero id is taken as having a menu. For a child the
    // id is no menu, so no bar is drawn.
    menu = !w->is_child() && w->id != 0;
    text = w->text;
  }
  // Equal rectangles leave no non-client area, so no device context is needed.
  if (EqualRect(&wr, &cr)) return;
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  int width = wr.right - wr.left, height = wr.bottom - wr.top;
  // Window DC coordinates start at the window's own corner, so drawing uses sizes and not screen
  // positions.
  RECT r{0, 0, width, height};
  // The frame.
  if (style & WS_THICKFRAME) {
    // Tested before the dialog frame because WS_CAPTION includes the WS_DLGFRAME bit, and a
    // captioned sizing window would otherwise get the wrong frame.
    int f = GetSystemMetrics(SM_CXFRAME);
    RECT in{r.left + f, r.top + f, r.right - f, r.bottom - f};
    HRGN outer = CreateRectRgnIndirect(&r), inner = CreateRectRgnIndirect(&in);
    // Outer minus inner leaves just the ring, so filling it does not touch the client area.
    CombineRgn(outer, outer, inner, RGN_DIFF);
    FillRgn(dc, outer, GetSysColorBrush(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
    DeleteObject(outer);
    DeleteObject(inner);
    // Drawn after the fill, as it covers the outermost pixel of the ring.
    frame_rect(dc, r, COLOR_WINDOWFRAME);
    r = in;
  } else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
    int f = GetSystemMetrics(SM_CXDLGFRAME);
    RECT in{r.left + f, r.top + f, r.right - f, r.bottom - f};
    // One-pixel rings from the outside in: with f = 3, ring 0 is the dark outline and rings 1 and
    // 2 have the face colour.
    for (int i = 0; i < f; ++i) {
      RECT ring{r.left + i, r.top + i, r.right - i, r.bottom - i};
      frame_rect(dc, ring, i == 0 ? COLOR_WINDOWFRAME : COLOR_BTNFACE);
    }
    r = in;
  } else if (style & WS_BORDER) {
    frame_rect(dc, r, COLOR_WINDOWFRAME);
    InflateRect(&r, -1, -1);
  }
  // The caption bar.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    // Reached when both bits of WS_CAPTION are set. A test for either bit would give a caption to
    // windows with WS_BORDER alone.
    int cap = (ex & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    RECT bar{r.left, r.top, r.right, r.top + cap};
    fill(dc, bar, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    int box = GetSystemMetrics(SM_CXSIZE) - 2;
    int text_left = bar.left + 4;
    if (style & WS_SYSMENU) {
      // With box = 18 the system box spans left + 2 to left + 18, and the close box below spans
      // right - 20 to right - 2.
      RECT sys{bar.left + 2, bar.top + 2, bar.left + 2 + box - 2, bar.bottom - 2};
      fill(dc, sys, COLOR_BTNFACE);
      frame_rect(dc, sys, COLOR_BTNSHADOW);
      text_left = sys.right + 4;
      RECT close{bar.right - 2 - box, bar.top + 2, bar.right - 2, bar.bottom - 2};
      fill(dc, close, COLOR_BTNFACE);
      frame_rect(dc, close, COLOR_BTNSHADOW);
      // The cross of the close box.
      HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
      HGDIOBJ old = SelectObject(dc, pen);
      // LineTo leaves out its end point, hence the uneven offsets: both strokes cover the columns
      // from left + 4 to right - 5.
      MoveToEx(dc, close.left + 4, close.top + 3, nullptr);
      LineTo(dc, close.right - 4, close.bottom - 3);
      MoveToEx(dc, close.right - 5, close.top + 3, nullptr);
      LineTo(dc, close.left + 3, close.bottom - 3);
      // The pen must be deselected before it can be deleted.
      SelectObject(dc, old);
      DeleteObject(pen);
      // Narrows the text area, so a long title is clipped before the close box.
      bar.right = close.left - 2;
    }
    RECT tr{text_left, bar.top, bar.right, bar.bottom};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // DT_NOPREFIX keeps an ampersand in a title from turning into an underline.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    SelectObject(dc, old_font);
    r.top += cap;
  }
  if (menu) {
    RECT bar{r.left, r.top, r.right, r.top + GetSystemMetrics(SM_CYMENU)};
    fill(dc, bar, COLOR_MENU);
    r.top = bar.bottom;
  }
  // Client edges: sunken, shadow above and left, highlight below and right.
  if (ex & WS_EX_CLIENTEDGE) {
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  } else if (ex & WS_EX_STATICEDGE) {
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  }
  // Scroll-bar areas.
  RECT client_in_window{cr.left - wr.left, cr.top - wr.top, cr.right - wr.left, cr.bottom - wr.top};
  if (style & WS_VSCROLL)
    ctl::draw_window_bar(hwnd, dc,
                         RECT{client_in_window.right, client_in_window.top,
                              client_in_window.right + GetSystemMetrics(SM_CXVSCROLL), client_in_window.bottom},
                         true);
  if (style & WS_HSCROLL)
    ctl::draw_window_bar(hwnd, dc,
                         RECT{client_in_window.left, client_in_window.bottom, client_in_window.right,
                              client_in_window.bottom + GetSystemMetrics(SM_CYHSCROLL)},
                         false);
  ReleaseDC(hwnd, dc);
}

}  // namespace plat::ui
