// Painting: the backing surfaces of top-level windows, update regions (InvalidateRect,
// InvalidateRgn, ValidateRect, ValidateRgn, GetUpdateRect, GetUpdateRgn), WM_PAINT generation,
// BeginPaint/EndPaint with WM_NCPAINT and WM_ERASEBKGND, UpdateWindow, RedrawWindow, the
// class background, and the composed desktop behind GetDC(NULL).
//
// Invalidating a window without WS_CLIPCHILDREN invalidates the children it overlaps too, as
// on the real system, so a parent that paints over its children is followed by them.
#include <windows.h>

#include <cstring>

#include "core/faults.h"
#include "gdi32/gdi_objects.h"
#include "user32/wm.h"

namespace plat::ui {
namespace {

// Update regions are kept in client coordinates, so the box that clips them starts at 0, 0.
raster::Rect client_box(const Window *w) {
  return raster::Rect{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}

// Searches depth first, a parent before its children. A hidden or dead window ends its branch,
// while one of another thread or with redraw off is passed over and its children are still
// searched. under_filter makes all descendants of the filter window eligible.
Window *find_paint_in(Window *w, DWORD thread, HWND filter, bool under_filter) {
  if (!(w->style & WS_VISIBLE) || w->dead) return nullptr;
  bool in = under_filter || !filter || w->handle == filter;
  if (in && w->thread == thread && !w->redraw_off &&
      (!w->update.empty() || w->ncpaint_pending || w->internal_paint))
    return w;
  for (auto &c : w->children)
    if (Window *r = find_paint_in(c.get(), thread, filter, in)) return r;
  return nullptr;
}

struct PaintState {
  raster::Region rgn;
  bool erase = false;
  bool frame = false;
};

// Copies and clears the state under one lock, so whatever is invalidated later, even by the
// WM_NCPAINT or WM_ERASEBKGND handlers, is kept for the next WM_PAINT and not lost.
bool take_paint_state(HWND hwnd, PaintState *ps) {
  Lock lk(wm_mutex());
  auto w = window_locked(hwnd);
  if (!w) return false;
  ps->rgn = w->update;
  ps->erase = w->erase_pending;
  ps->frame = w->ncpaint_pending;
  w->update = raster::Region();
  w->erase_pending = false;
  w->ncpaint_pending = false;
  w->internal_paint = false;
  return true;
}

// A wParam of 1 stands for the whole frame instead of a region handle.
void send_ncpaint(HWND hwnd) { SendMessageW(hwnd, WM_NCPAINT, 1, 0); }

// Erases (WM_ERASEBKGND) and paints the frame now, leaving the update region for WM_PAINT.
void erase_now(HWND hwnd) {
  bool erase, frame;
  raster::Region rgn;
  {
    Lock lk(wm_mutex());
    auto w = window_locked(hwnd);
    if (!w) return;
    erase = w->erase_pending;
    frame = w->ncpaint_pending;
    rgn = w->update;
    // Cleared before the messages go out, so a new request made by a handler is not wiped
    // afterwards.
    w->erase_pending = false;
    w->ncpaint_pending = false;
  }
  if (frame) send_ncpaint(hwnd);
  if (erase && !rgn.empty()) {
    HDC dc = create_window_dc(hwnd, false, 0, &rgn);
    if (dc) {
      if (!SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0)) {
        Lock lk(wm_mutex());
        // The procedure returned 0 and so did not erase. The flag is set again so that BeginPaint
        // asks once more.
        if (auto w = window_locked(hwnd)) w->erase_pending = true;
      }
      ReleaseDC(hwnd, dc);
    }
  }
}

// Returns handles, not pointers, because callers send messages between entries and windows may be
// destroyed meanwhile.
std::vector<HWND> tree_preorder(HWND hwnd) {
  std::vector<HWND> out;
  Lock lk(wm_mutex());
  auto w = window_locked(hwnd);
  if (!w) return out;
  std::vector<Window *> stack{w.get()};
  while (!stack.empty()) {
    Window *x = stack.back();
    stack.pop_back();
    out.push_back(x->handle);
    // Pushed in reverse so the first child is popped first: children A and B give the window, A,
    // A's descendants, then B.
    for (auto it = x->children.rbegin(); it != x->children.rend(); ++it) stack.push_back(it->get());
  }
  return out;
}

// Checks the whole chain of parents for visibility. find_paint_in gets that from its descent, but
// here the window is looked at on its own.
bool needs_paint(HWND hwnd) {
  Lock lk(wm_mutex());
  auto w = window_locked(hwnd);
  return w && visible_chain(w.get()) && !w->redraw_off &&
         (!w->update.empty() || w->ncpaint_pending || w->internal_paint);
}

// Sends directly and does not wait for the queue to run dry. If just the frame is pending,
// WM_NCPAINT is enough and WM_PAINT is skipped.
void paint_now(HWND hwnd) {
  if (!needs_paint(hwnd)) return;
  bool frame_only;
  {
    Lock lk(wm_mutex());
    auto w = window_locked(hwnd);
    frame_only = w && w->update.empty() && !w->internal_paint;
    if (frame_only) w->ncpaint_pending = false;
  }
  if (frame_only) {
    send_ncpaint(hwnd);
    return;
  }
  SendMessageW(hwnd, WM_PAINT, 0, 0);
}

// Returns a copy, so the caller holds no reference into the GDI object. Callers use it before
// taking the window lock, which keeps the lock order noted in GetUpdateRgn.
raster::Region region_of(HRGN rgn, bool *ok) {
  auto r = gdi::region_get(rgn);
  *ok = r != nullptr;
  return r ? r->rgn : raster::Region();
}

}  // namespace

// Keeps the surface while the size matches and otherwise replaces it, which discards the old
// pixels. An empty window returns false without being marked as failed.
bool surface_ready_locked(Window *top) {
  int32_t w = top->rect.right - top->rect.left, h = top->rect.bottom - top->rect.top;
  if (w <= 0 || h <= 0) return false;
  if (top->surface && top->surface->surface().width == w && top->surface->surface().height == h) return true;
  DWORD err = 0;
  // A simulated failure takes the same path as a real one: no surface, and surface_failed set.
  if (fault_hit("WindowSurface", &err)) {
    top->surface.reset();
    top->surface_failed = true;
    return false;
  }
  try {
    auto bm = std::make_unique<raster::Bitmap>(w, h, raster::Format::Bpp32, true);
    // A new surface shows the window's background until it paints.
    uint32_t fill = sys_color(COLOR_WINDOW);
    // Swaps red and blue, since a COLORREF has red in the low byte and the surface has blue there:
    // 0x00112233 becomes 0x00332211.
    fill = (fill & 0xFF) << 16 | (fill & 0xFF00) | (fill >> 16 & 0xFF);
    for (int32_t y = 0; y < h; ++y) {
      auto *row = reinterpret_cast<uint32_t *>(bm->surface().row(y));
      for (int32_t x = 0; x < w; ++x) row[x] = fill;
    }
    top->surface = std::move(bm);
    top->surface_failed = false;
    return true;
  } catch (...) {
    // An allocation failure becomes a false return, so no exception leaves this function while the
    // lock is held.
    top->surface.reset();
    top->surface_failed = true;
    return false;
  }
}

// rgn is in the client coordinates of w, and null means the whole client area. New areas are added
// to what is pending. The function does not wake the owning thread, so callers that need that do
// it themselves.
void invalidate_locked(Window *w, const raster::Region *rgn, bool erase, bool children, bool frame) {
  if (!w || w->dead || w->is_desktop()) return;
  raster::Region add = rgn ? rgn->intersect(client_box(w)) : raster::Region(client_box(w));
  if (!add.empty()) {
    w->update = raster::Region::combine(w->update, add, raster::CombineMode::Or);
    if (erase) w->erase_pending = true;
  }
  // Independent of the region, so a frame can be pending while the client area has nothing to
  // paint.
  if (frame) w->ncpaint_pending = true;
  // With WS_CLIPCHILDREN the parent does not paint over its children, so they stay valid unless
  // the caller asks for them explicitly.
  if (!children && (w->style & WS_CLIPCHILDREN)) return;
  for (auto &c : w->children) {
    if (!(c->style & WS_VISIBLE)) continue;
    // The child's window rectangle and its client origin, in this window's client coordinates.
    raster::Rect wr{c->rect.left, c->rect.top, c->rect.right, c->rect.bottom};
    raster::Region part = rgn ? rgn->intersect(wr) : raster::Region(wr);
    if (part.empty()) continue;
    bool child_frame = !part.empty();
    // Moves the part to the child's client coordinates. A child at 10,10-60,60 with its client at
    // 12,30 turns 10,10-60,60 into -2,-20-48,30, and the recursive call clips that to its client
    // box.
    part.offset(-c->client.left, -c->client.top);
    // A child's frame is marked when the child has one, that is, when its window and client
    // rectangles differ.
    invalidate_locked(c.get(), &part, erase, children, child_frame && (c->rect.left != c->client.left ||
                                                                       c->rect.top != c->client.top ||
                                                                       c->rect.right != c->client.right ||
                                                                       c->rect.bottom != c->client.bottom));
  }
}

// Marks the area w covers in its parent, including the siblings there. A top-level window has no
// parent surface to repair, so it is skipped.
void invalidate_parent_area_locked(Window *w) {
  Window *p = w->parent;
  if (!p || p->is_desktop()) return;
  raster::Region area(raster::Rect{w->rect.left, w->rect.top, w->rect.right, w->rect.bottom});
  invalidate_locked(p, &area, true, true, false);
}

Window *find_paint_window_locked(DWORD thread, HWND filter) {
  for (Window *t : top_levels_locked())
    if (Window *r = find_paint_in(t, thread, filter, false)) return r;
  return nullptr;
}

// Painting one window may invalidate another, so the tree is walked again until a pass finds
// nothing. Eight rounds bound windows that keep invalidating each other.
void paint_window_tree(HWND hwnd) {
  for (int round = 0; round < 8; ++round) {
    bool any = false;
    for (HWND h : tree_preorder(hwnd)) {
      if (!needs_paint(h)) continue;
      any = true;
      paint_now(h);
      // A window that does not validate is not painted again and again.
      Lock lk(wm_mutex());
      if (auto w = window_locked(h)) {
        w->update = raster::Region();
        w->internal_paint = false;
        w->erase_pending = false;
      }
    }
    if (!any) return;
  }
}

void erase_background(HWND hwnd, HDC dc) {
  HBRUSH brush;
  RECT rc{};
  {
    Lock lk(wm_mutex());
    auto w = window_locked(hwnd);
    if (!w) return;
    brush = w->cls->background;
    rc = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  }
  if (!brush) return;
  auto v = reinterpret_cast<uintptr_t>(brush);
  // A class may give a system colour index plus one in place of a brush: COLOR_WINDOW is 5 and
  // arrives as 6, which is turned back into 5 here. The offset keeps colour 0 distinct from no
  // brush.
  if (v >= 1 && v <= COLOR_INFOBK + 1) brush = GetSysColorBrush(static_cast<int>(v - 1));
  FillRect(dc, &rc, brush);
}

void desktop_compose(raster::Bitmap *out) {
  int cx = sys_metric(SM_CXSCREEN), cy = sys_metric(SM_CYSCREEN);
  *out = raster::Bitmap(cx, cy, raster::Format::Bpp32, true);
  COLORREF c = sys_color(COLOR_BACKGROUND);
  uint32_t fill = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
  raster::Surface &s = out->surface();
  for (int32_t y = 0; y < cy; ++y) {
    auto *row = reinterpret_cast<uint32_t *>(s.row(y));
    for (int32_t x = 0; x < cx; ++x) row[x] = fill;
  }
  Lock lk(wm_mutex());
  auto tops = top_levels_locked();
  // Walked from the back of the list to the front, so windows earlier in the list are copied last
  // and cover the others.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    Window *t = *it;
    if (!(t->style & WS_VISIBLE) || !t->surface) continue;
    raster::Surface &src = t->surface->surface();
    for (int32_t y = 0; y < src.height; ++y) {
      int32_t dy = t->rect.top + y;
      // Rows and pixels outside the screen are skipped, as a window may lie partly off it: at left
      // = -20 its first 20 columns are dropped.
      if (dy < 0 || dy >= cy) continue;
      auto *srow = reinterpret_cast<const uint32_t *>(src.row(y));
      auto *drow = reinterpret_cast<uint32_t *>(s.row(dy));
      for (int32_t x = 0; x < src.width; ++x) {
        int32_t dx = t->rect.left + x;
        if (dx >= 0 && dx < cx) drow[dx] = srow[x];
      }
    }
  }
}

}  // namespace plat::ui

using namespace plat;
using namespace plat::ui;

WINUSERAPI BOOL WINAPI InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase) {
  Lock lk(wm_mutex());
  if (!hwnd) {
    // The whole screen: every top-level window.
    for (Window *t : top_levels_locked()) invalidate_locked(t, nullptr, erase != FALSE, false, true);
    return TRUE;
  }
  auto w = window_or_error_locked(hwnd);
  if (!w) return FALSE;
  if (rect) {
    raster::Region r(raster::Rect{rect->left, rect->top, rect->right, rect->bottom});
    invalidate_locked(w.get(), &r, erase != FALSE, false, false);
  } else {
    invalidate_locked(w.get(), nullptr, erase != FALSE, false, false);
  }
  // The owner may be asleep in GetMessageW, and the wakeup lets it find the new WM_PAINT.
  wake_locked(w->thread);
  return TRUE;
}

WINUSERAPI BOOL WINAPI InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  if (!rgn) return InvalidateRect(hwnd, nullptr, erase);
  bool ok;
  // Copied before the window lock is taken, because GDI objects come first in the lock order.
  raster::Region r = region_of(rgn, &ok);
  if (!ok) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Lock lk(wm_mutex());
  auto w = window_or_error_locked(hwnd);
  if (!w) return FALSE;
  invalidate_locked(w.get(), &r, erase != FALSE, false, false);
  wake_locked(w->thread);
  return TRUE;
}

namespace {

// A null region validates everything. Children and a pending frame are left alone.
BOOL validate(HWND hwnd, const raster::Region *r) {
  Lock lk(wm_mutex());
  auto w = window_or_error_locked(hwnd);
  if (!w) return FALSE;
  if (!r) {
    w->update = raster::Region();
    w->erase_pending = false;
    w->internal_paint = false;
  } else {
    w->update = raster::Region::combine(w->update, *r, raster::CombineMode::Diff);
    // While something remains the background still has to be erased there: taking 0,0-100,50 from
    // 0,0-100,100 leaves the lower half and its erase request.
    if (w->update.empty()) w->erase_pending = false;
  }
  return TRUE;
}

}  // namespace

WINUSERAPI BOOL WINAPI ValidateRect(HWND hwnd, const RECT *rect) {
  if (!rect) return validate(hwnd, nullptr);
  raster::Region r(raster::Rect{rect->left, rect->top, rect->right, rect->bottom});
  return validate(hwnd, &r);
}

WINUSERAPI BOOL WINAPI ValidateRgn(HWND hwnd, HRGN rgn) {
  if (!rgn) return validate(hwnd, nullptr);
  bool ok;
  raster::Region r = region_of(rgn, &ok);
  if (!ok) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return validate(hwnd, &r);
}

WINUSERAPI BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  // Done before the lock is taken, since it sends messages. The region read below therefore
  // includes anything the handlers invalidated.
  if (erase) erase_now(hwnd);
  Lock lk(wm_mutex());
  auto w = window_or_error_locked(hwnd);
  if (!w) return FALSE;
  raster::Rect b = w->update.bounds();
  if (rect) *rect = w->update.empty() ? RECT{0, 0, 0, 0} : RECT{b.left, b.top, b.right, b.bottom};
  return !w->update.empty();
}

WINUSERAPI int WINAPI GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  // Checked before erasing, so a bad region handle has no side effects. The window state is then
  // copied under one lock and stored under the other.
  auto r = gdi::region_get(rgn);
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;  // ERROR
  }
  if (erase) erase_now(hwnd);
  raster::Region update;
  {
    Lock lk(wm_mutex());
    auto w = window_or_error_locked(hwnd);
    if (!w) return 0;
    update = w->update;
  }
  // Drawing takes the object lock before the window manager's, so never the other way round.
  std::lock_guard<std::recursive_mutex> g(gdi::objects_mutex());
  r->rgn = update;
  return update.complexity();
}

// Takes the pending state first, which validates the window, then paints the frame, then erases
// through a DC limited to the old update region.
WINUSERAPI HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  if (!ps) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::memset(ps, 0, sizeof *ps);
  PaintState st;
  if (!take_paint_state(hwnd, &st)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (st.frame) send_ncpaint(hwnd);
  HDC dc = create_window_dc(hwnd, false, 0, &st.rgn);
  if (!dc) return nullptr;
  BOOL erased = TRUE;
  // The background is erased with the same DC the caller will paint with, so both share the
  // clipping.
  if (st.erase) erased = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? TRUE : FALSE;
  ps->hdc = dc;
  // TRUE when erasing was due and the procedure returned 0, which leaves it to the caller.
  ps->fErase = st.erase && !erased;
  raster::Rect b = st.rgn.bounds();
  ps->rcPaint = st.rgn.empty() ? RECT{0, 0, 0, 0} : RECT{b.left, b.top, b.right, b.bottom};
  return dc;
}

WINUSERAPI BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT *ps) {
  if (!ps) return FALSE;
  // Nothing is left to validate here, as BeginPaint already emptied the update region.
  ReleaseDC(hwnd, ps->hdc);
  return TRUE;
}

WINUSERAPI BOOL WINAPI UpdateWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Parents come before children, so a child paints on top of what its parent drew. A handle
  // destroyed on the way fails needs_paint and is skipped.
  for (HWND h : tree_preorder(hwnd)) paint_now(h);
  return TRUE;
}

WINUSERAPI BOOL WINAPI RedrawWindow(HWND hwnd, const RECT *rect, HRGN rgn, UINT flags) {
  if (!hwnd) hwnd = GetDesktopWindow();
  raster::Region r;
  bool have = false;
  if (rgn) {
    bool ok;
    r = region_of(rgn, &ok);
    have = ok;
  } else if (rect) {
    r = raster::Region(raster::Rect{rect->left, rect->top, rect->right, rect->bottom});
    have = true;
  }
  {
    Lock lk(wm_mutex());
    auto w = window_or_error_locked(hwnd);
    if (!w) return FALSE;
    std::vector<Window *> targets;
    // The desktop has no update region of its own, as invalidate_locked ignores it, so the request
    // is passed to the top-level windows.
    if (w->is_desktop())
      for (Window *t : top_levels_locked()) targets.push_back(t);
    else
      targets.push_back(w.get());
    for (Window *t : targets) {
      bool all = (flags & RDW_ALLCHILDREN) != 0;
      if (flags & RDW_INVALIDATE) {
        // Written to the window directly, because invalidate_locked descends into children even
        // with its children argument false, unless the window has WS_CLIPCHILDREN.
        if (flags & RDW_NOCHILDREN) {
          raster::Region add = have ? r.intersect(client_box(t)) : raster::Region(client_box(t));
          t->update = raster::Region::combine(t->update, add, raster::CombineMode::Or);
          if (flags & RDW_ERASE) t->erase_pending = true;
          if (flags & RDW_FRAME) t->ncpaint_pending = true;
        } else {
          invalidate_locked(t, have ? &r : nullptr, (flags & RDW_ERASE) != 0, all, (flags & RDW_FRAME) != 0);
        }
      }
      if (flags & RDW_INTERNALPAINT) t->internal_paint = true;
      if (flags & RDW_NOINTERNALPAINT) t->internal_paint = false;
      // Comes after invalidation, so when both flags are given the validated area wins.
      if (flags & RDW_VALIDATE) {
        t->update = have ? raster::Region::combine(t->update, r, raster::CombineMode::Diff) : raster::Region();
        if (flags & RDW_NOERASE) t->erase_pending = false;
        if (flags & RDW_NOFRAME) t->ncpaint_pending = false;
      }
      wake_locked(t->thread);
    }
  }
  // Runs after the lock is released, since both branches send messages. RDW_UPDATENOW takes
  // precedence, because painting includes the pending erase.
  if (flags & RDW_UPDATENOW) {
    UpdateWindow(hwnd);
  } else if (flags & RDW_ERASENOW) {
    for (HWND h : tree_preorder(hwnd)) erase_now(h);
  }
  return TRUE;
}
