// Geometry: window and client rectangles, the coordinate mappings between windows and the
// screen, AdjustWindowRectEx from the fixed metrics, and the rectangle helpers (right and
// bottom exclusive).
#include <windows.h>

#include <algorithm>

#include "user32/wm.h"

using namespace plat;
using namespace plat::ui;

WINUSERAPI BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock lk(wm_mutex());
  auto w = window_or_error_locked(hwnd);
  if (!w) return FALSE;
  *rect = window_rect_screen(w.get());
  return TRUE;
}

WINUSERAPI BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock lk(wm_mutex());
  auto w = window_or_error_locked(hwnd);
  if (!w) return FALSE;
  *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

namespace {

bool client_origin(HWND hwnd, POINT *o) {
  Lock lk(wm_mutex());
  if (!hwnd) {
    *o = POINT{0, 0};
    return true;
  }
  auto w = window_or_error_locked(hwnd);
  if (!w) return false;
  window_screen_origin(w.get(), nullptr, o);
  return true;
}

}  // namespace

WINUSERAPI BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT pt) {
  POINT o;
  if (!pt || !client_origin(hwnd, &o)) return FALSE;
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

WINUSERAPI BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT pt) {
  POINT o;
  if (!pt || !client_origin(hwnd, &o)) return FALSE;
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

WINUSERAPI int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a, b;
  if (!client_origin(from, &a) || !client_origin(to, &b)) return 0;
  LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  SetLastError(0);
  return MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)), static_cast<WORD>(static_cast<SHORT>(dy)));
}

WINUSERAPI BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECT ins = nonclient_insets(style, ex_style, menu != FALSE);
  rect->left -= ins.left;
  rect->top -= ins.top;
  rect->right += ins.right;
  rect->bottom += ins.bottom;
  return TRUE;
}

WINUSERAPI BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}

WINUSERAPI BOOL WINAPI SetRect(LPRECT rc, int left, int top, int right, int bottom) {
  if (!rc) return FALSE;
  *rc = RECT{left, top, right, bottom};
  return TRUE;
}

WINUSERAPI BOOL WINAPI SetRectEmpty(LPRECT rc) {
  if (!rc) return FALSE;
  *rc = RECT{0, 0, 0, 0};
  return TRUE;
}

WINUSERAPI BOOL WINAPI CopyRect(LPRECT dst, const RECT *src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}

WINUSERAPI BOOL WINAPI OffsetRect(LPRECT rc, int dx, int dy) {
  if (!rc) return FALSE;
  rc->left += dx, rc->right += dx, rc->top += dy, rc->bottom += dy;
  return TRUE;
}

WINUSERAPI BOOL WINAPI InflateRect(LPRECT rc, int dx, int dy) {
  if (!rc) return FALSE;
  rc->left -= dx, rc->right += dx, rc->top -= dy, rc->bottom += dy;
  return TRUE;
}

WINUSERAPI BOOL WINAPI IsRectEmpty(const RECT *rc) { return !rc || rc->right <= rc->left || rc->bottom <= rc->top; }

WINUSERAPI BOOL WINAPI IntersectRect(LPRECT dst, const RECT *a, const RECT *b) {
  if (!dst || !a || !b) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r) || IsRectEmpty(a) || IsRectEmpty(b)) {
    *dst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

WINUSERAPI BOOL WINAPI UnionRect(LPRECT dst, const RECT *a, const RECT *b) {
  if (!dst || !a || !b) return FALSE;
  bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
  if (ea && eb) {
    *dst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  if (ea) {
    *dst = *b;
    return TRUE;
  }
  if (eb) {
    *dst = *a;
    return TRUE;
  }
  *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
  return TRUE;
}

// The documented rule: the result is a's rectangle reduced only when b removes a whole side
// of it; otherwise a is returned unchanged.
WINUSERAPI BOOL WINAPI SubtractRect(LPRECT dst, const RECT *a, const RECT *b) {
  if (!dst || !a || !b) return FALSE;
  RECT r = *a, i;
  if (IsRectEmpty(a)) {
    *dst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  if (IntersectRect(&i, a, b)) {
    if (i.left == r.left && i.right == r.right) {
      if (i.top == r.top)
        r.top = i.bottom;
      else if (i.bottom == r.bottom)
        r.bottom = i.top;
    } else if (i.top == r.top && i.bottom == r.bottom) {
      if (i.left == r.left)
        r.left = i.right;
      else if (i.right == r.right)
        r.right = i.left;
    }
  }
  *dst = r;
  if (IsRectEmpty(&r)) {
    *dst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  return TRUE;
}

WINUSERAPI BOOL WINAPI PtInRect(const RECT *rc, POINT pt) {
  return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}

WINUSERAPI BOOL WINAPI EqualRect(const RECT *a, const RECT *b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
